// The loop end: a run whose state after a step comes back, with nothing
// changed by a pause between, ends there; one that can still end at its
// start or its limit never does.
#include "follower/loopwatch.h"
#include "seeded_random.h"
#include "session_fixture.h"
#include "texts/runstatus.h"
#include "tracer_fixture.h"
#include "worked_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct LoopEnd : SessionFixture {
    void draw(const Cells& cells)
    {
        for (auto [r, c] : cells)
            click(r, c);
    }
    void click(int r, int c)
    {
        mouse.press(Qt::LeftButton, r, c);
        mouse.release();
    }
    // The gapped square's run, cleared at its tenth pause: the disc stands
    // inside the empty image, and a start is due.
    void leaveTheDiscInside()
    {
        draw(gappedSquare());
        tracer.setPauseCaption("0.05"); // a pass of the pump a pause
        pump.onEvents = [&](int pass) {
            if (pass == 10)
                session.clearImage();
        };
        ASSERT_EQ(session.startNext().run.end, RunEnd::Loop);
        pump.onEvents = {};
        dialogs.messages.clear();
    }
    std::string endText(const RunResult& r) const
    {
        return "Ended in a loop after " + std::to_string(r.steps) + " steps, " + std::to_string(r.pauses)
               + " pauses";
    }
};

// The Clear leaves the disc circling inside the empty image, away from its
// start centre: the step bound would end it only after 10000 steps.
TEST_F(LoopEnd, AClearInAPauseOfTheGappedSquareEndsInALoopWithinAFewDozenSteps)
{
    draw(gappedSquare());
    tracer.setPauseCaption("0.05"); // a pass of the pump a pause
    std::optional<std::int16_t> startRowAfterClear;
    pump.onEvents = [&](int pass) {
        if (pass == 10) {
            session.clearImage();
            startRowAfterClear = tracer.startRow();
        }
    };
    const NextResult r = session.startNext();
    ASSERT_EQ(r.start, StartOutcome::Placed);
    EXPECT_EQ(r.run.end, RunEnd::Loop);
    EXPECT_GT(r.run.steps, 10);
    EXPECT_LT(r.run.steps, 60);
    EXPECT_EQ(r.run.pauses, r.run.steps - 1) << "it ends after a step, before its pause";
    EXPECT_EQ(runStatusText(tracer), endText(r.run));
    EXPECT_EQ(tracer.startRow(), startRowAfterClear) << "the start row unchanged";
    EXPECT_TRUE(cellsOf(Blue).empty());
}

// The next Start/Next finds no start in the empty image, and its run from
// where the disc stopped circles.
TEST_F(LoopEnd, AnEmptyImageAfterAFailedStartEndsInALoopAfter7Steps)
{
    leaveTheDiscInside();
    const Cell stoodAt = tracer.disc().centre();

    const NextResult r = session.startNext();

    EXPECT_EQ(r.start, StartOutcome::None);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(r.run.end, RunEnd::Loop);
    EXPECT_EQ(r.run.steps, 7);
    EXPECT_EQ(r.run.pauses, 6);
    EXPECT_NE(tracer.disc().centre(), stoodAt);
    EXPECT_EQ(runStatusText(tracer),
              "Not started: no blue cell on the border. Start Anywhere (Ctrl+I) traces shapes inside the image. \u00b7 "
                  + endText(r.run));
}

// A pause that changes a cell begins the watch again: the same circling
// then goes on while the changes do.
TEST_F(LoopEnd, EachChangingPauseBeginsTheWatchAgain)
{
    leaveTheDiscInside();
    int changes = 0;
    pump.onEvents = [&](int) {
        if (changes < 30) {
            ++changes;
            // (0, 0) blue and white by turns, far from the circling disc.
            mouse.press(changes % 2 == 1 ? Qt::LeftButton : Qt::RightButton, 0, 0);
            mouse.release();
        }
    };
    const NextResult r = session.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Loop);
    EXPECT_GT(r.run.steps, 30);
}

// ---- The hash and the checkpoint's colours -------------------------------------

// Colours that change and come back match the checkpoint again, by the log
// of changes and, past its limit, by the checkpoint's whole copy alike.
TEST(GridHash, CellsMatchTheCheckpointOnlyWhenEveryChangedCellCameBack)
{
    for (const std::size_t limit : {std::size_t(0), std::size_t(1)}) {
        SCOPED_TRACE("log limit " + std::to_string(limit));
        CellGrid grid;
        grid.resize({4, 3});
        grid.setState(5, Blue);
        GridHash hash;
        hash.setLogLimit(limit);
        grid.setHash(&hash);
        const std::uint64_t atCheckpoint = hash.hash();
        const auto set = [&](int i, CellState s) { grid.setState(i, s); };
        set(5, Green);
        set(5, DarkGreen);
        set(7, Blue);
        EXPECT_FALSE(hash.cellsAsAtCheckpoint(grid));
        EXPECT_NE(hash.hash(), atCheckpoint);
        set(5, Blue); // back, after two changes
        EXPECT_FALSE(hash.cellsAsAtCheckpoint(grid)) << "7 is still changed";
        set(7, White);
        EXPECT_TRUE(hash.cellsAsAtCheckpoint(grid));
        EXPECT_EQ(hash.hash(), atCheckpoint);

        // A new checkpoint counts from the colours of its own time.
        set(0, Green);
        hash.checkpoint();
        EXPECT_TRUE(hash.cellsAsAtCheckpoint(grid));
        set(0, White);
        EXPECT_FALSE(hash.cellsAsAtCheckpoint(grid));
    }
}

// On a grid of several tiles, cut short on the right and at the bottom:
// changes told cell by cell and squares painted quietly alike, the answer
// is always whether the grid equals a copy taken at the checkpoint, and the
// hash is zero just then; the same once the hash is kept and the log past a
// limit of tiles.
TEST(GridHash, ManyTilesMatchACopyOfTheCheckpoint)
{
    for (const std::size_t limit : {std::size_t(0), std::size_t(4)}) {
        SCOPED_TRACE("log limit " + std::to_string(limit));
        SeededRandom rnd(11);
        CellGrid grid;
        grid.resize({70, 45});
        GridHash hash;
        hash.setLogLimit(limit);
        grid.setHash(&hash);
        std::vector<CellState> copy(grid.states().begin(), grid.states().end());
        bool hashKept = false;
        for (int round = 0; round < 400; ++round) {
            const CellState colour = CellState(rnd.below(4));
            if (rnd.chance(10)) {
                hash.checkpoint();
                copy.assign(grid.states().begin(), grid.states().end());
            } else if (rnd.chance(50) || !grid.quiet()) {
                grid.setState(rnd.below(grid.cellCount()), colour);
            } else {
                const int top = rnd.below(40), left = rnd.below(60);
                const int bottom = top + rnd.below(5), right = left + rnd.below(10);
                CellGrid::QuietPaint paint(grid, top, bottom, left, right);
                for (int k = rnd.below(6); k > 0; --k)
                    paint.setState(rnd.between(top, bottom) * grid.width() + rnd.between(left, right), colour);
            }
            // Often back to the checkpoint's colours, so that both answers come.
            if (rnd.chance(20))
                for (int i = 0; i < grid.cellCount(); ++i)
                    grid.setState(i, copy[std::size_t(i)]);
            const bool same = std::equal(copy.begin(), copy.end(), grid.states().begin());
            for (int ask = 0; ask < 3; ++ask)
                ASSERT_EQ(hash.cellsAsAtCheckpoint(grid), same) << "round " << round;
            ASSERT_EQ(hash.hash() == 0, same) << "round " << round;
            hashKept = hashKept || hash.wantsEachCell();
        }
        EXPECT_TRUE(hashKept) << "the hash is kept at some point";
    }
}

// ---- The property: only a run that truly repeats is ended -------------------

// What a run's next steps depend on, as the test sees it.
struct Seen {
    Cell centre;
    Heading heading;
    bool inside = false;
    std::string grid;
    friend bool operator==(const Seen&, const Seen&) = default;
    std::string key() const
    {
        return grid + std::to_string(centre.row) + ',' + std::to_string(centre.col) + ' '
               + std::to_string(heading.forward.dRow) + ',' + std::to_string(heading.forward.dCol) + (inside ? "i" : "o");
    }
};

struct LoopProperty : MemoryTracerFixture {
    Seen now() const
    {
        return {tracer.disc().centre(), tracer.disc().heading(), tracer.hasBeenInside(), gridText(tracer.grid())};
    }
};

// Random images and random changes during the pauses: every run that ends in
// a loop has, since the last change, come back to a state it was in, so that
// no end of its own could come; it is found within three times the steps of
// that first repeat; and every run that ends otherwise would end so anyway.
// Recorded, and with nothing recording or drawing, when the grid tells
// nobody but the loop watch of its cells.
TEST_F(LoopProperty, ARunEndsInALoopOnlyWhenItsStateCameBackAndSoonAfter)
{
    SeededRandom rnd(7);
    int loops = 0, others = 0;
    for (int script = 0; script < 300; ++script) {
        SCOPED_TRACE("script " + std::to_string(script));
        tracer.setRecording(script % 2 == 0);
        ASSERT_EQ(tracer.grid().observer() != nullptr, tracer.recording());
        Cells cells;
        for (int k = rnd.between(0, 12); k > 0; --k)
            cells.push_back({rnd.between(k == 1 ? 19 : 5, 19), rnd.below(20)});
        draw(cells);
        tracer.setPauseCaption("0.05");
        // Changes at a few passes: a cell painted or whitened, or a Clear.
        std::vector<int> at;
        for (int k = rnd.between(0, 4); k > 0; --k)
            at.push_back(rnd.between(1, 60));
        std::vector<Seen> since; // the states since the run began or last changed
        pump.onEvents = [&](int pass) {
            bool changed = false;
            for (int p : at)
                if (p == pass) {
                    const Seen before = now();
                    if (rnd.chance(30))
                        tracer.clearImage();
                    else
                        tracer.setCell(rnd.below(400), rnd.chance(60) ? Blue : White);
                    changed = changed || now() != before;
                }
            if (changed)
                since = {now()}; // the run goes on from the state the pause left
        };
        tracer.setStepHook([&] { since.push_back(now()); });
        // Whether a state came back in since, and at which step first.
        const auto firstRepeat = [&]() -> std::optional<std::size_t> {
            std::set<std::string> seen;
            for (std::size_t j = 0; j < since.size(); ++j)
                if (!seen.insert(since[j].key()).second)
                    return j;
            return std::nullopt;
        };
        pump.passes = 0;
        NextResult r;
        r.start = tracer.reload();
        since = {now()};
        since[0].inside = false; // as every run begins
        r.run = tracer.run();
        tracer.setStepHook({});
        if (r.run.end == RunEnd::Loop) {
            ++loops;
            const std::optional<std::size_t> first = firstRepeat();
            ASSERT_TRUE(first) << "ended in a loop that never came back";
            EXPECT_EQ(since.back(), now());
            EXPECT_LE(since.size() - 1, 3 * *first);
        } else {
            ++others;
            EXPECT_FALSE(firstRepeat() && r.run.end != RunEnd::Start && r.run.end != RunEnd::Limit)
                << "a repeat that went on to " << runEndName(r.run.end);
        }
    }
    EXPECT_GT(loops, 10);
    EXPECT_GT(others, 10);
}

} // namespace
