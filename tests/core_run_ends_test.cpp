// How a run ends: on its start centre, at the outer limit, at one of its
// bounds, or with the window's close; driven by a fake clock and a scripted
// event pump.
#include "large_image.h"
#include "tracer_fixture.h"
#include "texts/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct RunEnds : MemoryTracerFixture {
    // Puts the disc at (row, col) with the heading, and a start placed at
    // startRow with the centre start, without a start search.
    void placeDisc(int row, int col, Offset forward, Cell start, std::int16_t startRow)
    {
        tracer.placeDisc({std::int16_t(row), std::int16_t(col)}, Heading::facing(forward));
        tracer.setStart(startRow, start);
    }
    void fillBlue()
    {
        for (int i = 0; i < GridSize::textCellCount; ++i)
            tracer.setCell(i, Blue);
    }
    Cell centre() const { return tracer.disc().centre(); }
};

// ---- Ends of a run ----------------------------------------------------------

// In an empty image the disc goes forward, left and turns left in every step,
// circling four centres: its forward moves land on (10, 11), (8, 11), (8, 9)
// and (10, 9), its left moves on (9, 11), (8, 10), (9, 9) and (10, 10).
TEST_F(RunEnds, LeftMoveOntoTheStartCentreDoesNotEndTheRun)
{
    const Cell start{9, 11};
    placeDisc(10, 10, East, start, 7);
    tracer.setPauseCaption("0.05"); // one pass of the pump per pause
    std::vector<Cell> centres;
    pump.onEvents = [&](int) { centres.push_back(centre()); };

    const RunResult r = tracer.run();

    ASSERT_GE(centres.size(), 4u);
    EXPECT_EQ(centres[0], start) << "the first step ends with its left move onto the start centre";
    EXPECT_EQ(centres[4], start);
    EXPECT_NE(r.end, RunEnd::Start);
    EXPECT_EQ(tracer.startRow(), 7);
}

TEST_F(RunEnds, ForwardMoveOntoTheStartCentreEndsTheRunWithoutPaintingOrPause)
{
    placeDisc(10, 10, East, {10, 11}, 7);
    tracer.setPauseCaption("1");
    const RunResult r = tracer.run();
    EXPECT_EQ(r.end, RunEnd::Start);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(centre(), (Cell{10, 11}));
}

// Every run from a start begins on the outer limit; its steps along the limit
// don't end it while the disc has not yet been inside the image, even when an
// earlier run ended inside it.
TEST_F(RunEnds, RunBeginningOnTheOuterLimitDoesNotEndThere)
{
    draw({{19, 10}});
    tracer.setPauseCaption("0.05");
    ASSERT_EQ(tracer.startNext().run.end, RunEnd::Limit);
    ASSERT_TRUE(tracer.hasBeenInside());
    tracer.requireStart();
    struct Seen {
        Cell centre;
        bool beenInside;
    };
    std::vector<Seen> seen;
    pump.onEvents = [&](int) { seen.push_back({centre(), tracer.hasBeenInside()}); };

    const NextResult r = tracer.startNext();

    ASSERT_EQ(r.start, StartOutcome::Placed);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].centre, (Cell{23, 11})) << "the first step ends on the limit row";
    EXPECT_FALSE(seen[0].beenInside);
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(r.run.steps, 19);
}

// Before any start has been placed the disc stands at (0, 0) with no heading
// and a start centre of (0, 0): the first forward move lands on it.
TEST(FreshTracer, StartNextWithoutABlueBorderCellShowsTheMessageAndEndsAtOnce)
{
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer{std::make_unique<MemoryImageFolder>(), dialogs, clock, pump};
    tracer.startUp();
    ASSERT_TRUE(dialogs.messages.empty()); // no image to load: nothing read
    tracer.setCell(10 * 20 + 10, Blue);
    tracer.markUnsaved();
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));

    const NextResult r = tracer.startNext();

    EXPECT_EQ(dialogs.messages, std::vector<std::string>{messageString(Message::of(Message::Kind::NoStart))});
    EXPECT_EQ(r.start, StartOutcome::None);
    EXPECT_EQ(r.run.end, RunEnd::Start);
    EXPECT_EQ(r.run.steps, 1);
    EXPECT_EQ(r.run.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(tracer.disc().centre().row, 0);
    EXPECT_EQ(tracer.disc().centre().col, 0);
    EXPECT_EQ(tracer.grid().state(10 * 20 + 10), Blue);
}

// ---- Bounds -----------------------------------------------------------------

// The circling disc of an empty image (see the left-move test above) never
// ends a run by itself: its forward moves never land on (9, 11). While each
// pause changes a cell far from it, its state never repeats unchanged.
TEST_F(RunEnds, StepBoundEndsADiscCirclingForEver)
{
    placeDisc(10, 10, East, {9, 11}, 7);
    changeCellInEveryPause(0);
    const RunResult r = tracer.run();
    EXPECT_EQ(r.end, RunEnd::Steps);
    EXPECT_EQ(r.steps, Tracer::maxSteps(GridSize{}));
    EXPECT_EQ(r.pauses, Tracer::maxSteps(GridSize{}));
    EXPECT_EQ(tracer.startRow(), 7) << "a bound ends the run like the outer limit";
    EXPECT_EQ(tracer.runDepth(), 0);
}

// The same circling, brought about by a user who clears the image during a
// pause while the disc is inside it, away from its start centre, and then
// goes on changing a cell far from the disc.
TEST_F(RunEnds, StepBoundEndsARunWhoseImageWasClearedInAPause)
{
    draw(gappedSquare());
    tracer.setPauseCaption("0.05");
    bool cleared = false;
    pump.onEvents = [&](int) {
        if (cleared)
            toggle(0);
        if (!cleared && tracer.disc().centre().row == 10) {
            tracer.clearImage();
            cleared = true;
        }
    };
    const NextResult r = tracer.startNext();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(r.run.end, RunEnd::Steps);
    EXPECT_EQ(r.run.steps, Tracer::maxSteps(GridSize{}));
    EXPECT_FALSE(tracer.startDue());
}

// A disc with edge cells on its front and left arcs in every heading turns in
// place without end: inside an all-blue image.
TEST_F(RunEnds, TurnBoundEndsADiscTurningInPlace)
{
    fillBlue();
    placeDisc(10, 10, East, {23, 10}, 19);
    tracer.setPauseCaption("1");
    const RunResult r = tracer.run();
    EXPECT_EQ(r.end, RunEnd::Turns);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(centre(), (Cell{10, 10})) << "the disc never moved";
    EXPECT_EQ(tracer.startRow(), 19);
}

// The same, when the user paints the whole image blue in a pause while the
// disc stands inside it.
TEST_F(RunEnds, TurnBoundEndsARunWhoseImageWasFilledInAPause)
{
    draw(gappedSquare());
    tracer.setPauseCaption("0.05");
    bool filled = false;
    pump.onEvents = [&](int) {
        if (!filled && tracer.disc().centre().row == 10) {
            fillBlue();
            filled = true;
        }
    };
    const NextResult r = tracer.startNext();
    ASSERT_TRUE(filled);
    EXPECT_EQ(r.run.end, RunEnd::Turns);
    EXPECT_FALSE(tracer.startDue());
}

// Start/Next from inside every pause: each inner run starts a further one
// from its first pause, until the bound refuses the run one level too deep.
TEST_F(RunEnds, NestingBoundRefusesTheRunBeyondTheLastLevel)
{
    draw({{19, 10}});
    tracer.setPauseCaption("0.05");
    int deepest = 0;
    std::vector<NextResult> refused;
    bool bounded = false;
    pump.onEvents = [&](int) {
        deepest = std::max(deepest, tracer.runDepth());
        if (bounded)
            return;
        const int paintedBefore = tracer.grid().state(19 * 20 + 10) == DarkGreen;
        const NextResult inner = tracer.startNext();
        if (inner.run.end == RunEnd::Nesting) {
            bounded = true;
            refused.push_back(inner);
            // Refused before any reload: the running disc's painting stays.
            EXPECT_EQ(tracer.grid().state(19 * 20 + 10) == DarkGreen, paintedBefore);
        }
    };

    const NextResult outer = tracer.startNext();

    EXPECT_EQ(deepest, Tracer::maxNesting);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].run.steps, 0);
    EXPECT_EQ(refused[0].run.pauses, 0);
    EXPECT_NE(outer.run.end, RunEnd::Nesting);
    EXPECT_EQ(tracer.runDepth(), 0);
    // With the nesting unwound, a run starts again.
    pump.onEvents = nullptr;
    tracer.requireStart();
    EXPECT_EQ(tracer.startNext().run.end, RunEnd::Limit);
}

TEST_F(RunEnds, ClosingEndsTheRunAtItsNextPauseTest)
{
    draw({{19, 10}});
    tracer.setPauseCaption("1");
    pump.onEvents = [&](int pass) {
        if (pass == 2)
            tracer.closeRuns();
    };
    const NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Closed);
    EXPECT_EQ(r.run.steps, 1);
    EXPECT_EQ(r.run.pauses, 1);
    EXPECT_EQ(pump.passes, 2);
    EXPECT_TRUE(tracer.closing());

    const NextResult after = tracer.startNext();
    EXPECT_EQ(after.run.end, RunEnd::Closed);
    EXPECT_EQ(after.run.steps, 0);
}

TEST_F(RunEnds, ClosingInAnInnerRunEndsEveryRunOnTheStack)
{
    draw({{19, 10}});
    tracer.setPauseCaption("1");
    std::vector<NextResult> inner;
    pump.onEvents = [&](int pass) {
        if (pass == 1)
            inner.push_back(tracer.startNext()); // its own pause is pass 2
        else if (pass == 2)
            tracer.closeRuns();
    };
    const NextResult outer = tracer.startNext();
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].run.end, RunEnd::Closed);
    EXPECT_EQ(outer.run.end, RunEnd::Closed);
    EXPECT_EQ(outer.run.pauses, 1);
    EXPECT_EQ(pump.passes, 2);
}

// ---- Stopping ---------------------------------------------------------------

// Shift+Esc in the pause of an inner run: it, and the outer run whose pause
// it runs in, end where the disc stands; the start stays placed, and a
// Start/Next made before they have all ended is refused without a reload.
TEST_F(RunEnds, StopEndsEveryRunOnTheStackAndTheNextStartNextCarriesOn)
{
    draw(singleCell());
    tracer.setPauseCaption("0.05"); // one pass of the pump per pause
    std::vector<NextResult> inner, refused;
    Cell stoppedAt{};
    pump.onEvents = [&](int pass) {
        if (pass == 1) {
            inner.push_back(tracer.startNext());
        } else if (pass == 6) {
            tracer.stopRuns();
            stoppedAt = centre();
            refused.push_back(tracer.startNext());
        }
    };
    const NextResult outer = tracer.startNext();

    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].run.end, RunEnd::Stopped);
    EXPECT_EQ(inner[0].run.steps, 5) << "passes 2 to 6 are the inner run's pauses";
    EXPECT_EQ(outer.run.end, RunEnd::Stopped);
    EXPECT_EQ(outer.run.steps, 1);
    EXPECT_EQ(pump.passes, 6) << "no pause after the stop";
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].run.end, RunEnd::Stopped);
    EXPECT_EQ(refused[0].run.steps, 0);
    EXPECT_EQ(centre(), stoppedAt);
    EXPECT_EQ(tracer.grid().state(19 * 20 + 10), DarkGreen) << "no reload after the stop";
    EXPECT_EQ(tracer.startRow(), 19);
    EXPECT_EQ(tracer.runDepth(), 0);
    EXPECT_FALSE(tracer.stopping());

    // The next Start/Next keeps the disc and rolls on to the outer limit:
    // the 19 steps of the whole run, less the 1 + 5 already made.
    pump.onEvents = nullptr;
    const NextResult next = tracer.startNext();
    EXPECT_EQ(next.start, StartOutcome::Kept);
    EXPECT_EQ(next.run.end, RunEnd::Limit);
    EXPECT_EQ(next.run.steps, 19 - 1 - 5);
    EXPECT_EQ(centre(), (Cell{23, 9}));
}

TEST_F(RunEnds, StopWithNoRunUnderWayDoesNotStopTheNext)
{
    draw(singleCell());
    tracer.stopRuns();
    EXPECT_FALSE(tracer.stopping());
    const NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(r.run.steps, 19);
}

// At pause 0 no events are handled, but every 50 ms of the clock the run
// looks for the stop key, and for nothing else. Here a step takes 10 ms.
TEST_F(RunEnds, ARunWithoutPausesLooksForTheStopKeyEvery50Ms)
{
    draw(singleCell());
    tracer.setStepHook([&] { clock.ms += 10; });
    std::vector<std::int64_t> looks;
    pump.onStopLook = [&](int) { looks.push_back(clock.ms); };
    const NextResult whole = tracer.startNext();
    EXPECT_EQ(whole.run.end, RunEnd::Limit);
    EXPECT_EQ(looks, (std::vector<std::int64_t>{50, 100, 150})) << "after steps 5, 10 and 15";
    EXPECT_EQ(pump.passes, 0);

    // The key found at the second look stops the run there.
    pump.stopLooks = 0;
    pump.onStopLook = [&](int look) {
        if (look == 2)
            tracer.stopRuns();
    };
    tracer.requireStart();
    const NextResult stopped = tracer.startNext();
    EXPECT_EQ(stopped.run.end, RunEnd::Stopped);
    EXPECT_EQ(stopped.run.steps, 10);
    EXPECT_EQ(pump.stopLooks, 2);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(tracer.startRow(), 19);

    // A run whose pauses handle events has no need to look.
    pump.stopLooks = 0;
    pump.onStopLook = nullptr;
    tracer.setPauseCaption("0.05");
    tracer.requireStart();
    EXPECT_EQ(tracer.startNext().run.end, RunEnd::Limit);
    EXPECT_EQ(pump.stopLooks, 0);
}

// The same at a large size, where a run has thousands of steps: the looks
// come every 50 ms of the clock, however long the run, and the key found at
// one of them ends the run within its step. Here a step takes 7 ms.
TEST_F(RunEnds, ALongRunOnALargeImageLooksForTheStopKeyEvery50Ms)
{
    const ImageRead large = largeImage();
    tracer.setStepHook([&] { clock.ms += 7; });
    std::vector<std::int64_t> looks;
    pump.onStopLook = [&](int) { looks.push_back(clock.ms); };
    const NextResult whole = tracer.startNextFrom(large);
    ASSERT_EQ(whole.start, StartOutcome::Placed);
    EXPECT_EQ(whole.run.end, RunEnd::Limit);
    EXPECT_EQ(whole.run.steps, largeRunSteps);
    ASSERT_EQ(looks.size(), std::size_t(largeRunSteps / 8)) << "after every eighth step, 56 ms apart";
    std::int64_t last = 0;
    for (std::int64_t at : looks) {
        EXPECT_GE(at - last, Tracer::stopLookMs);
        EXPECT_LT(at - last, Tracer::stopLookMs + 7);
        last = at;
    }
    EXPECT_EQ(pump.passes, 0);

    pump.stopLooks = 0;
    pump.onStopLook = [&](int look) {
        if (look == 300)
            tracer.stopRuns();
    };
    tracer.requireStart();
    const NextResult stopped = tracer.startNextFrom(large);
    EXPECT_EQ(stopped.run.end, RunEnd::Stopped);
    EXPECT_EQ(stopped.run.steps, 300 * 8);
}

} // namespace
