// The run's ends and bounds, and the pause, driven by a fake clock and a
// scripted event pump.
#include "tracer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct Fixture : MemoryTracerFixture {
    // Puts the disc at (row, col) with the heading, without a start search.
    void placeDisc(int row, int col, Dir forward, Cell start)
    {
        tracer.disc.forwardDir = forward;
        tracer.disc.leftDir = {std::int16_t(-forward.dCol), forward.dRow};
        tracer.disc.movecir(std::int16_t(row), std::int16_t(col));
        tracer.disc.SetBumpers();
        tracer.disc.startCenter = start;
    }
    void fillBlue()
    {
        for (int i = 0; i < CellGrid::cellCount; ++i)
            tracer.grid.setColour(i, Blue);
    }
    Cell centre() const { return {tracer.disc.centerRow, tracer.disc.centerCol}; }
};

// ---- Ends of a run ----------------------------------------------------------

// In an empty image the disc goes forward, left and turns left in every step,
// circling four centres: its forward moves land on (10, 11), (8, 11), (8, 9)
// and (10, 9), its left moves on (9, 11), (8, 10), (9, 9) and (10, 10).
TEST_F(Fixture, LeftMoveOntoTheStartCentreDoesNotEndTheRun)
{
    const Cell start{9, 11};
    placeDisc(10, 10, East, start);
    tracer.startRow = 7;
    tracer.setPauseCaption("0.05"); // one pass of the pump per pause
    std::vector<Cell> centres;
    pump.onEvents = [&](int) { centres.push_back(centre()); };

    const RunResult r = tracer.BeginFollowingEdgePixel();

    ASSERT_GE(centres.size(), 4u);
    EXPECT_EQ(centres[0], start) << "the first step ends with its left move onto the start centre";
    EXPECT_EQ(centres[4], start);
    EXPECT_NE(r.end, RunEnd::Start);
    EXPECT_EQ(tracer.startRow, 7);
}

TEST_F(Fixture, ForwardMoveOntoTheStartCentreEndsTheRunWithoutPaintingOrPause)
{
    placeDisc(10, 10, East, {10, 11});
    tracer.startRow = 7;
    tracer.setPauseCaption("1");
    const RunResult r = tracer.BeginFollowingEdgePixel();
    EXPECT_EQ(r.end, RunEnd::Start);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(tracer.startRow, -1);
    EXPECT_EQ(centre(), (Cell{10, 11}));
}

// Every run from a start begins on the outer limit; its steps along the limit
// don't end it while the disc has not yet been inside the image, even when an
// earlier run left wasInside set.
TEST_F(Fixture, RunBeginningOnTheOuterLimitDoesNotEndThere)
{
    draw({{19, 10}});
    tracer.setPauseCaption("0.05");
    struct Seen {
        Cell centre;
        std::int16_t wasInside;
    };
    std::vector<Seen> seen;
    pump.onEvents = [&](int) { seen.push_back({centre(), tracer.wasInside}); };
    tracer.wasInside = -1;

    const NextResult r = tracer.startNext();

    ASSERT_EQ(r.start, StartOutcome::Placed);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].centre, (Cell{23, 11})) << "the first step ends on the limit row";
    EXPECT_EQ(seen[0].wasInside, 0);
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
    tracer.grid.setColour(10 * 20 + 10, Blue);
    tracer.doc.markUnsaved();
    std::string f = autosaveFileName;
    ASSERT_TRUE(tracer.savefile(f));

    const NextResult r = tracer.startNext();

    EXPECT_EQ(dialogs.messages, std::vector<std::string>{noStartMessage});
    EXPECT_EQ(r.start, StartOutcome::None);
    EXPECT_EQ(r.run.end, RunEnd::Start);
    EXPECT_EQ(r.run.steps, 1);
    EXPECT_EQ(r.run.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(tracer.disc.centerRow, 0);
    EXPECT_EQ(tracer.disc.centerCol, 0);
    EXPECT_EQ(tracer.grid.colour(10 * 20 + 10), Blue);
}

// ---- The pause --------------------------------------------------------------

struct PauseCase {
    const char* name;
    double midnight;     // seconds since midnight when the pause begins
    std::int64_t tickMs; // tick count when it begins
    std::int64_t stepMs; // clock advance per pass of the pump
    float secs;
    float secsAfter;     // written back into the caller's variable
    int passes;
};

const PauseCase pauseCases[] = {
    {"OneSecond", 3600, 0, 100, 1, 1, 11},
    {"StrictlyGreater", 3600, 0, 1000, 1, 1, 2},
    {"StrictlyGreaterHalf", 3600, 0, 250, 0.5f, 0.5f, 3},
    {"Negative", 3600, 0, 100, -1, -1, 0},
    {"MidnightCapShortens", 86398.5, 0, 100, 2, 0.5f, 6},
    {"MidnightCapPastTheCap", 86399.5, 0, 100, 2, -0.5f, 0},
    {"MidnightCapExactlyReached", 86397, 0, 100, 2, 2, 21},
    {"MidnightCapAfterMidnight", 0, 0, 100, 2, 2, 21},
    {"TickNear2To31", 3600, (std::int64_t(1) << 31) - 50, 100, 1, 1, 11},
    {"TickNear2To32", 3600, (std::int64_t(1) << 32) - 50, 100, 1, 1, 11},
    {"TickPast2To32", 3600, (std::int64_t(1) << 32) + 7, 100, 1, 1, 11},
};

struct PauseTest : Fixture, ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, LastsItsTimeAndCountsPasses)
{
    const PauseCase& c = GetParam();
    clock.midnightSeconds = c.midnight - double(c.tickMs) / 1000.0; // so that "now" is c.midnight
    clock.ms = c.tickMs;
    pump.stepMs = c.stepMs;
    tracer.skipPause = -1;
    float secs = c.secs;

    tracer.Pause(secs);

    EXPECT_FLOAT_EQ(secs, c.secsAfter);
    EXPECT_EQ(pump.passes, c.passes);
    EXPECT_EQ(clock.ms - c.tickMs, c.passes * c.stepMs);
    EXPECT_EQ(tracer.skipPause, 0) << "a pause of non-zero length clears skipPause when it begins";
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseTest, ::testing::ValuesIn(pauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, PauseOfZeroReturnsAtOnceAndLeavesSkipPause)
{
    tracer.skipPause = -1;
    float secs = 0;
    tracer.Pause(secs);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(clock.ms, 0);
    EXPECT_EQ(tracer.skipPause, -1);
    EXPECT_EQ(secs, 0);
}

TEST_F(Fixture, EscDuringAPauseEndsItAfterThatPass)
{
    pump.onEvents = [&](int pass) {
        if (pass == 3)
            tracer.escape();
    };
    float secs = 5;
    tracer.Pause(secs);
    EXPECT_EQ(pump.passes, 3);
    EXPECT_EQ(secs, 5);
}

TEST_F(Fixture, EscBeforeAPauseHasNoEffectOnIt)
{
    tracer.escape();
    float secs = 1;
    tracer.Pause(secs);
    EXPECT_EQ(pump.passes, 11);
    EXPECT_EQ(tracer.skipPause, 0);
}

// Esc held down: each repetition ends the pause then in progress.
TEST_F(Fixture, EscInEveryPassEndsEveryPauseOfARun)
{
    draw({{19, 10}});
    tracer.setPauseCaption("60");
    pump.onEvents = [&](int) { tracer.escape(); };
    const NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(r.run.pauses, 18);
    EXPECT_EQ(pump.passes, 18);
}

TEST_F(Fixture, NewPauseValueAppliesFromTheNextPause)
{
    draw({{19, 10}});
    tracer.setPauseCaption("1");
    pump.onEvents = [&](int pass) {
        if (pass == 1)
            tracer.setPauseCaption("0.5");
    };
    const NextResult r = tracer.startNext();
    ASSERT_EQ(r.run.pauses, 18);
    // The first pause keeps its second (11 passes of 100 ms), the other 17
    // take half a second (6 passes each).
    EXPECT_EQ(pump.passes, 11 + 17 * 6);
    EXPECT_FLOAT_EQ(tracer.pauseSecs(), 0.5f);
}

TEST_F(Fixture, NoEventsAreProcessedWithPauseZeroOrLess)
{
    for (const char* caption : {"0", "-1"}) {
        SCOPED_TRACE(caption);
        draw(gappedSquare());
        tracer.setPauseCaption(caption);
        pump.passes = 0;
        bool handled = false;
        pump.onEvents = [&](int) { handled = true; };
        const NextResult r = tracer.startNext();
        EXPECT_EQ(r.run.end, RunEnd::Limit);
        EXPECT_GT(r.run.pauses, 0);
        EXPECT_EQ(pump.passes, 0);
        EXPECT_FALSE(handled);
    }
}

// ---- Bounds -----------------------------------------------------------------

// The circling disc of an empty image (see the left-move test above) never
// ends a run by itself: its forward moves never land on (9, 11).
TEST_F(Fixture, StepBoundEndsADiscCirclingForEver)
{
    placeDisc(10, 10, East, {9, 11});
    tracer.startRow = 7;
    const RunResult r = tracer.BeginFollowingEdgePixel();
    EXPECT_EQ(r.end, RunEnd::Steps);
    EXPECT_EQ(r.steps, Tracer::maxSteps);
    EXPECT_EQ(r.pauses, Tracer::maxSteps);
    EXPECT_EQ(tracer.startRow, 7) << "a bound ends the run like the outer limit";
    EXPECT_EQ(tracer.runDepth(), 0);
}

// The same circling, brought about by a user who clears the image during a
// pause while the disc is inside it, away from its start centre.
TEST_F(Fixture, StepBoundEndsARunWhoseImageWasClearedInAPause)
{
    draw(gappedSquare());
    tracer.setPauseCaption("0.05");
    bool cleared = false;
    pump.onEvents = [&](int) {
        if (!cleared && tracer.disc.centerRow == 10) {
            tracer.grid.cleartowhite();
            cleared = true;
        }
    };
    const NextResult r = tracer.startNext();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(r.run.end, RunEnd::Steps);
    EXPECT_EQ(r.run.steps, Tracer::maxSteps);
    EXPECT_NE(tracer.startRow, -1);
}

// A disc with edge cells on its front and left arcs in every heading turns in
// place without end: inside an all-blue image.
TEST_F(Fixture, TurnBoundEndsADiscTurningInPlace)
{
    fillBlue();
    placeDisc(10, 10, East, {23, 10});
    tracer.startRow = 19;
    tracer.setPauseCaption("1");
    const RunResult r = tracer.BeginFollowingEdgePixel();
    EXPECT_EQ(r.end, RunEnd::Turns);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.pauses, 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(centre(), (Cell{10, 10})) << "the disc never moved";
    EXPECT_EQ(tracer.startRow, 19);
}

// The same, when the user paints the whole image blue in a pause while the
// disc stands inside it.
TEST_F(Fixture, TurnBoundEndsARunWhoseImageWasFilledInAPause)
{
    draw(gappedSquare());
    tracer.setPauseCaption("0.05");
    bool filled = false;
    pump.onEvents = [&](int) {
        if (!filled && tracer.disc.centerRow == 10) {
            fillBlue();
            filled = true;
        }
    };
    const NextResult r = tracer.startNext();
    ASSERT_TRUE(filled);
    EXPECT_EQ(r.run.end, RunEnd::Turns);
    EXPECT_NE(tracer.startRow, -1);
}

// Start/Next from inside every pause: each inner run starts a further one
// from its first pause, until the bound refuses the run one level too deep.
TEST_F(Fixture, NestingBoundRefusesTheRunBeyondTheLastLevel)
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
        const int paintedBefore = tracer.grid.colour(19 * 20 + 10) == DarkGreen;
        const NextResult inner = tracer.startNext();
        if (inner.run.end == RunEnd::Nesting) {
            bounded = true;
            refused.push_back(inner);
            // Refused before any reload: the running disc's painting stays.
            EXPECT_EQ(tracer.grid.colour(19 * 20 + 10) == DarkGreen, paintedBefore);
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
    tracer.startRow = -1;
    EXPECT_EQ(tracer.startNext().run.end, RunEnd::Limit);
}

TEST_F(Fixture, ClosingEndsTheRunAtItsNextPauseTest)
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

TEST_F(Fixture, ClosingInAnInnerRunEndsEveryRunOnTheStack)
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

} // namespace
