#include "follower/runplayback.h"
#include "texts/runstatus.h"
#include "large_image.h"
#include "session_fixture.h"
#include "worked_images.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace disctrace::testing {
namespace {

// The grid and the disc as the live run showed them, taken in its pauses.
struct Shown {
    CellGrid grid;
    Disc disc;
};

void expectSame(const RunFrame& played, const Shown& live, int k)
{
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(gridText(played.grid), gridText(live.grid));
    for (int i = 0; i < GridSize::textCellCount; ++i) {
        ASSERT_EQ(played.grid.state(i), live.grid.state(i)) << "cell " << i;
        ASSERT_EQ(played.grid.borderWidth(i), live.grid.borderWidth(i)) << "cell " << i;
    }
    EXPECT_EQ(played.disc.centre(), live.disc.centre());
    EXPECT_EQ(played.disc.heading(), live.disc.heading());
    EXPECT_EQ(played.disc.arcs(), live.disc.arcs());
    ASSERT_EQ(played.disc.ringCellCount(), live.disc.ringCellCount());
    for (int i = 0; i < live.disc.ringCellCount(); ++i) {
        const RingCell p = played.disc.ringCell(i), l = live.disc.ringCell(i);
        ASSERT_EQ(p.at, l.at) << "ring cell " << i;
        ASSERT_EQ(p.look, l.look) << "ring cell " << i;
    }
}

// A session whose pump takes the picture after each step: one pass of the
// pump per pause, and the last step's picture once the run is over.
struct Record : SessionFixture {
    std::vector<Shown> shown;
    std::function<void(int pass)> inPause; // what the user does in a pause

    void SetUp() override
    {
        SessionFixture::SetUp();
        tracer.setPauseCaption("1");
        pump.stepMs = 1001;
        pump.onEvents = [this](int pass) {
            take();
            if (inPause)
                inPause(pass);
        };
    }
    void take() { shown.push_back({tracer.grid(), tracer.disc()}); }
    void open(const Cells& cells)
    {
        std::string bytes;
        for (auto [r, c] : cells)
            bytes += std::to_string(r * 20 + c) + "\r\n";
        writeFile("image.txt", bytes);
        session.openListedFile("image.txt");
    }
    // Start/Next, with frame 0 taken between its reload and its run, as
    // Start/Next does them.
    RunResult startNext()
    {
        tracer.reload();
        take();
        const RunResult r = tracer.run();
        take();
        return r;
    }
    // Every frame, forwards and then backwards, is what the run showed.
    void expectPlayedBackAsShown()
    {
        const RunRecord& record = tracer.record();
        ASSERT_EQ(record.frameCount(), int(shown.size()));
        for (int k = 0; k < record.frameCount(); ++k)
            expectSame(record.stateAt(k), shown[std::size_t(k)], k);
        for (int k = record.frameCount() - 1; k >= 0; --k)
            expectSame(record.stateAt(k), shown[std::size_t(k)], k);
    }
};

TEST_F(Record, EachWorkedImagePlaysBackAsItsRunShowedIt)
{
    struct Case {
        const char* name;
        Cells cells;
        int steps;
    };
    const Case cases[] = {{"one cell", singleCell(), 19}, {"dotted line", dottedLine(), 0},
                          {"gapped square", gappedSquare(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        open(c.cells);
        const RunResult r = startNext();
        EXPECT_EQ(r.end, RunEnd::Limit);
        if (c.steps) {
            EXPECT_EQ(r.steps, c.steps);
        }
        EXPECT_EQ(tracer.record().frameCount(), r.steps + 1);
        expectPlayedBackAsShown();
        EXPECT_FALSE(tracer.record().isFull());
    }
}

// A stroke and a further Start/Next inside the pauses: the nested run's
// steps are frames of the outer record, in the order they happened, and the
// stroke's and the reload's cells come with the next frame.
TEST_F(Record, AStrokeAndANestedRunInThePausesAreFramesOfTheOuterRecord)
{
    open(gappedSquare());
    int nestedSteps = 0;
    inPause = [&](int pass) {
        if (pass == 3) {
            click(2, 2);
            click(2, 3);
        }
        if (pass == 6) {
            inPause = nullptr; // the nested run's pauses are plain
            nestedSteps = session.startNext().run.steps;
            take(); // the nested run's last step
        }
    };
    const RunResult outer = startNext();
    ASSERT_GT(nestedSteps, 0);
    EXPECT_EQ(tracer.record().frameCount(), outer.steps + nestedSteps + 1);
    expectPlayedBackAsShown();

    // A new outermost run starts a new record.
    shown.clear();
    startNext();
    expectPlayedBackAsShown();
}

TEST_F(Record, TheChangedAreaHoldsTheCellsAndTheRingsOfAStep)
{
    open(singleCell());
    startNext();
    const RunRecord& record = tracer.record();
    ASSERT_GT(record.frameCount(), 2);
    EXPECT_TRUE(record.changedArea(0).isEmpty());
    for (int k = 1; k < record.frameCount(); ++k) {
        const CellArea area = record.changedArea(k);
        const RunFrame before = record.stateAt(k - 1), after = record.stateAt(k);
        for (int i = 0; i < GridSize::textCellCount; ++i)
            if (before.grid.state(i) != after.grid.state(i)) {
                const Cell c = CellGrid().cellAt(i);
                EXPECT_TRUE(c.row >= area.top && c.row <= area.bottom && c.col >= area.left && c.col <= area.right)
                    << "frame " << k << " cell " << i;
            }
        const Cell centre = after.disc.centre();
        if (centre != before.disc.centre()) {
            EXPECT_TRUE(centre.row - 3 >= area.top && centre.row + 3 <= area.bottom && centre.col - 3 >= area.left
                        && centre.col + 3 <= area.right)
                << "frame " << k;
        }
    }
}

// The disc circling an empty image for the whole step bound, painting its
// track, and in every pause a stroke that changes cells far from it.
struct LongRecord : Record {
    int changedPerPause = 0;
    std::vector<std::string> every1000;

    RunResult circle()
    {
        session.clearImage();
        tracer.placeDisc({10, 10}, Heading::facing(East));
        tracer.setStart(7, {9, 11});
        pump.onEvents = [this](int pass) {
            if (pass % 1000 == 0)
                every1000.push_back(gridText(tracer.grid()));
            for (int i = 0; i < changedPerPause; ++i)
                tracer.setCell(i, (pass + i) % 2 ? Blue : White);
        };
        return tracer.run();
    }
};

TEST_F(LongRecord, TheStepBoundFitsInTwoMegabytes)
{
    changedPerPause = 10;
    const RunResult r = circle();
    ASSERT_EQ(r.end, RunEnd::Steps);
    const RunRecord& record = tracer.record();
    EXPECT_EQ(record.frameCount(), Tracer::maxSteps(GridSize{}) + 1);
    EXPECT_FALSE(record.isFull());
    EXPECT_LE(record.byteCount(), std::size_t(2) << 20);
    ASSERT_EQ(every1000.size(), 10u);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(gridText(record.stateAt(n * 1000).grid), every1000[std::size_t(n) - 1]) << n;
}

TEST_F(LongRecord, RecordingStopsAtTheCapAndTheStatusLineSaysSo)
{
    tracer.setRecordCap(std::size_t(1) << 20);
    changedPerPause = 40;
    const RunResult r = circle();
    ASSERT_EQ(r.end, RunEnd::Steps);
    const RunRecord& record = tracer.record();
    EXPECT_TRUE(record.isFull());
    EXPECT_LE(record.byteCount(), std::size_t(1) << 20);
    EXPECT_GT(record.frameCount(), 1000);
    EXPECT_LT(record.frameCount(), Tracer::maxSteps(GridSize{}));
    // The frames before the cap are whole.
    EXPECT_EQ(gridText(record.stateAt(1000).grid), every1000[0]);
    EXPECT_EQ(runStatusText(tracer),
              "Ended at the step bound after 10000 steps, 10000 pauses \u00b7 recording stopped at 1 MB");
}

// Played a step at a time, forward through the whole run and back, and by
// jumps, each frame is the one the record rebuilds whole: the copies of the
// grid taken along the way included.
TEST_F(LongRecord, StepsForwardAndBackGiveTheRebuiltFrames)
{
    changedPerPause = 10;
    ASSERT_EQ(circle().end, RunEnd::Steps);
    const RunRecord& record = tracer.record();
    const std::int64_t last = record.frameCount() - 1;
    RunPlayback playback(record);
    RunFrame frame = record.stateAt(0);
    const auto expectAt = [&](std::int64_t k) {
        const RunFrame whole = record.stateAt(k);
        expectSame(frame, {whole.grid, whole.disc}, int(k));
    };
    for (std::int64_t k = 1; k <= last; ++k) {
        playback.move(frame, k - 1, k);
        expectAt(k);
        if (HasFatalFailure())
            return;
    }
    for (std::int64_t k = last - 1; k >= 0; --k) {
        playback.move(frame, k + 1, k);
        expectAt(k);
        if (HasFatalFailure())
            return;
    }
    for (const auto& [from, to] : {std::pair<std::int64_t, std::int64_t>{0, 5000}, {5000, 4999}, {4999, last}, {last, last - 1}}) {
        playback.move(frame, from, to);
        expectAt(to);
    }
}

// After a run the grid is its last frame until anything changes it, and a
// copy of it steps back through the rebuilt frames, on a large image whose
// run changes few of its cells.
TEST_F(Record, FromTheGridAtTheRunsEndStepsBackGiveTheRebuiltFrames)
{
    tracer.setPauseCaption("0");
    tracer.requireStart();
    ASSERT_EQ(tracer.startNextFrom(largeImage()).run.end, RunEnd::Limit);
    const RunRecord& record = tracer.record();
    const std::int64_t last = record.frameCount() - 1;
    ASSERT_TRUE(tracer.gridIsRecordsLastFrame());
    RunPlayback playback(record);
    RunFrame frame{tracer.grid(), record.discAt(last)};
    for (std::int64_t k = last - 1; k >= 0; --k) {
        playback.move(frame, k + 1, k);
        if (k > last - 5 || k % 500 == 0) {
            const RunFrame whole = record.stateAt(k);
            ASSERT_TRUE(std::ranges::equal(frame.grid.states(), whole.grid.states())) << "frame " << k;
            EXPECT_EQ(frame.disc.centre(), whole.disc.centre()) << "frame " << k;
        }
    }
    tracer.setCell(0, Blue);
    EXPECT_FALSE(tracer.gridIsRecordsLastFrame());
}

// The cells changed in the pause after the last step belong to no frame.
TEST_F(LongRecord, CellsChangedAfterTheLastFrameLeaveTheGridAnotherFrame)
{
    changedPerPause = 10;
    ASSERT_EQ(circle().end, RunEnd::Steps);
    EXPECT_FALSE(tracer.gridIsRecordsLastFrame());
    changedPerPause = 0; // a loop, then
    ASSERT_EQ(circle().end, RunEnd::Loop);
    EXPECT_TRUE(tracer.gridIsRecordsLastFrame());
    tracer.setCell(0, tracer.grid().state(0));
    EXPECT_TRUE(tracer.gridIsRecordsLastFrame());
}

// A large image's run of thousands of steps is recorded whole: the copies
// of its grid follow the cells changed, not the frames, and the last frame
// is the grid as the run left it.
TEST_F(Record, ALargeImagesLongRunIsRecordedWhole)
{
    tracer.setPauseCaption("0");
    tracer.requireStart();
    const NextResult r = tracer.startNextFrom(largeImage());
    ASSERT_EQ(r.run.end, RunEnd::Limit);
    ASSERT_EQ(r.run.steps, largeRunSteps);
    const RunRecord& record = tracer.record();
    EXPECT_FALSE(record.isFull());
    EXPECT_EQ(record.frameCount(), r.run.steps + 1);
    // One copy, a byte a cell, and the frames: far below two copies.
    EXPECT_LT(record.byteCount(), 2 * std::size_t(largeSize.cellCount()));
    const RunFrame last = record.stateAt(record.frameCount() - 1);
    EXPECT_EQ(gridText(last.grid), gridText(tracer.grid()));
    EXPECT_EQ(last.disc.centre(), tracer.disc().centre());
    EXPECT_EQ(gridText(record.stateAt(0).grid), [] {
        CellGrid g(largeSize);
        largeImage().cells.forEachIndex([&g](int cell) { g.setState(cell, Blue); });
        return gridText(g);
    }());
}

TEST_F(Record, RecordingOffLeavesTheRecordAsItWas)
{
    open(singleCell());
    startNext();
    const int frames = tracer.record().frameCount();
    tracer.setRecording(false);
    open(dottedLine());
    tracer.startNext();
    EXPECT_EQ(tracer.record().frameCount(), frames);
    EXPECT_EQ(gridText(tracer.record().stateAt(0).grid), [] {
        CellGrid g;
        g.setState(19 * 20 + 10, Blue);
        return gridText(g);
    }());
}

// ---- The status line ---------------------------------------------------------

TEST(StatusText, EachEndAndTheStepAndThePlayback)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {stepStatusText(12, Heading::facing(East), {23, 9}), "Step 12 \u00b7 heading east \u00b7 centre (23, 9)"},
        {stepStatusText(3, Heading::facing(North), {-4, 0}), "Step 3 \u00b7 heading north \u00b7 centre (-4, 0)"},
        {stepStatusText(1, Heading::facing(South), {0, 1}), "Step 1 \u00b7 heading south \u00b7 centre (0, 1)"},
        {stepStatusText(2, Heading::facing(West), {5, 23}), "Step 2 \u00b7 heading west \u00b7 centre (5, 23)"},
        {endStatusText(RunEnd::Limit, 19, 18), "Ended at the outer limit after 19 steps, 18 pauses"},
        {endStatusText(RunEnd::Start, 1, 0), "Ended back at the start after 1 step, 0 pauses"},
        {endStatusText(RunEnd::Steps, 10000, 10000), "Ended at the step bound after 10000 steps, 10000 pauses"},
        {endStatusText(RunEnd::Turns, 2, 1), "Ended at the turn bound after 2 steps, 1 pause"},
        {endStatusText(RunEnd::Stopped, 7, 7), "Stopped after 7 steps, 7 pauses"},
        {endStatusText(RunEnd::Closed, 4, 4), "Closed after 4 steps, 4 pauses"},
        {endStatusText(RunEnd::Nesting, 0, 0), "Not started: 16 runs are already in progress"},
        {playbackStatusText(5, 47), "Step 5 of 47 \u00b7 playback \u00b7 End returns"},
        {playbackStatusText(0, 47), "Step 0 of 47 \u00b7 playback \u00b7 End returns"},
        {playbackStatusText(3'000'000'000, 4'000'000'000),
         "Step 3000000000 of 4000000000 \u00b7 playback \u00b7 End returns"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST_F(Record, TheStatusFollowsTheRunAndEmptiesWhenTheImageChanges)
{
    open(singleCell());
    EXPECT_EQ(runStatusText(tracer), "");
    std::vector<std::string> inPauses;
    inPause = [&](int) { inPauses.push_back(runStatusText(tracer)); };
    session.startNext();
    ASSERT_EQ(inPauses.size(), 18u);
    EXPECT_EQ(inPauses[0], "Step 1 \u00b7 heading east \u00b7 centre (23, 11)");
    EXPECT_EQ(runStatusText(tracer), "Ended at the outer limit after 19 steps, 18 pauses");

    struct Change {
        const char* name;
        std::function<void()> make;
        bool strokeBefore = false;
    };
    const Change changes[] = {
        {"stroke", [&] { click(0, 0); }},
        {"undo", [&] { session.undo(); }, true},
        {"clear", [&] { session.clearImage(); }},
        {"reduce", [&] { session.reduceBlueToGreen(); }},
        {"redraw", [&] { session.reload(); }},
        {"another image", [&] { session.openListedFile("image.txt"); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        inPause = nullptr;
        session.openListedFile("image.txt");
        if (c.strokeBefore)
            click(0, 0);
        session.startNext();
        ASSERT_NE(runStatusText(tracer), "");
        c.make();
        EXPECT_EQ(runStatusText(tracer), "");
    }
}

// Start/Next at the nesting bound says why it did nothing; the runs under
// way then go on and the line follows them again.
TEST_F(Record, TheNestingBoundIsSaidUntilTheNextStep)
{
    open(gappedSquare());
    std::string refused, afterwards;
    inPause = [&](int) {
        if (tracer.runDepth() < Tracer::maxNesting) {
            session.startNext();
        } else if (refused.empty()) {
            session.startNext();
            refused = runStatusText(tracer);
        } else if (afterwards.empty()) {
            afterwards = runStatusText(tracer);
        }
    };
    session.startNext();
    EXPECT_EQ(refused, "Not started: 16 runs are already in progress");
    EXPECT_EQ(afterwards.rfind("Step ", 0), 0u) << afterwards;
}

} // namespace
} // namespace disctrace::testing
