// The rules that follow the disc's contact radius R: the start R cells
// outside the border cell, the outer limit R cells outside the image, the
// step bound growing with the radius, the gaps that close, the radius set
// only between runs and asked for, and that no edge cell is ever left
// inside the disc.
#include "seeded_random.h"
#include "session_fixture.h"
#include "tracer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct RadiusFixture : MemoryTracerFixture {
    void image(GridSize size, const Cells& blue)
    {
        tracer.resizeImage(size);
        for (auto [r, c] : blue)
            tracer.setCell(r * size.width + c, Blue);
        tracer.requireStart();
    }
    // Whether the centre is on one of the four lines R cells outside the image.
    bool onLimit(Cell centre, int radius) const
    {
        const GridSize size = tracer.grid().size();
        return centre.row == -radius || centre.row == size.height - 1 + radius || centre.col == -radius
               || centre.col == size.width - 1 + radius;
    }
};

// One blue cell in the middle of each side of a 9 x 7 image, and a corner:
// the start stands R cells out across from it, and the run round it ends on
// the limit R cells out.
TEST_F(RadiusFixture, TheStartAndTheLimitStandRCellsOutside)
{
    struct Case {
        int radius;
        Cell cell;
        Cell startCentre;
        Offset forward;
    };
    const Case table[] = {
        {1, {6, 4}, {7, 4}, East},    {1, {3, 8}, {3, 9}, North},   {1, {0, 4}, {-1, 4}, West},
        {1, {3, 0}, {3, -1}, South},  {2, {6, 4}, {8, 4}, East},    {3, {0, 4}, {-3, 4}, West},
        {6, {6, 4}, {12, 4}, East},   {6, {3, 8}, {3, 14}, North},  {6, {0, 4}, {-6, 4}, West},
        {6, {3, 0}, {3, -6}, South},  {9, {0, 0}, {-9, 0}, West},   {17, {3, 8}, {3, 25}, North},
        {64, {6, 4}, {70, 4}, East},  {64, {3, 0}, {3, -64}, South},
    };
    for (const Case& c : table) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", cell " + std::to_string(c.cell.row) + ","
                     + std::to_string(c.cell.col));
        ASSERT_TRUE(tracer.setRadius(c.radius));
        image({9, 7}, {{c.cell.row, c.cell.col}});
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
        EXPECT_EQ(tracer.startCentre(), c.startCentre);
        EXPECT_EQ(tracer.disc().centre(), c.startCentre);
        EXPECT_EQ(tracer.disc().heading().forward, c.forward);

        const RunResult r = tracer.run();
        EXPECT_EQ(r.end, RunEnd::Limit);
        EXPECT_TRUE(onLimit(tracer.disc().centre(), c.radius));
        EXPECT_TRUE(tracer.hasBeenInside());
    }
}

// An empty image and a disc circling outside it, while each pause changes a
// cell out of its reach, so that its state never comes back: only the step
// bound ends the run, 25 x W x H times the square of the radius in quarters, rounded up.
TEST_F(RadiusFixture, TheStepBoundGrowsWithTheSquareOfTheRadiusInQuarters)
{
    struct Case {
        GridSize size;
        int radius;
        std::int64_t bound;
    };
    const Case table[] = {
        {{1, 1}, 1, 25},     {{1, 1}, 4, 25},   {{1, 1}, 5, 100},     {{3, 2}, 8, 600},
        {{3, 2}, 9, 1350},   {{1, 1}, 64, 6400}, {{10, 10}, 5, 10000}, {{20, 20}, 3, 10000},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + ", radius "
                     + std::to_string(c.radius));
        EXPECT_EQ(Tracer::maxSteps(c.size, c.radius), c.bound);
        ASSERT_TRUE(tracer.setRadius(c.radius));
        image(c.size, {});
        tracer.placeDisc({std::int16_t(c.size.height + 2 * c.radius + 4), 0}, Heading::facing(East));
        tracer.setStart(0, {-1000, -1000});
        changeCellInEveryPause(0);
        const RunResult r = tracer.run();
        EXPECT_EQ(r.end, RunEnd::Steps);
        EXPECT_EQ(r.steps, c.bound);
        EXPECT_EQ(r.pauses, c.bound);
    }
    // Past 2^31 on the largest image from radius 9.
    EXPECT_EQ(Tracer::maxSteps({4096, 4096}, 8), 1677721600);
    EXPECT_EQ(Tracer::maxSteps({4096, 4096}, 9), 3774873600);
    EXPECT_EQ(Tracer::maxSteps({4096, 4096}, 64), 107374182400);
}

// A new radius: the rings hidden, a start due, the status cleared; the
// image, its name and its save state stay. Refused out of range and during
// a run, with nothing changed.
TEST_F(RadiusFixture, ANewRadiusMakesAStartDueAndKeepsTheImage)
{
    draw({{19, 10}});
    ASSERT_EQ(tracer.startNext().run.end, RunEnd::Limit);
    ASSERT_FALSE(tracer.startDue());
    ASSERT_EQ(tracer.runStatus().phase, RunStatus::Phase::Ended);
    const EdgeCells painted = edgeCellsOf(tracer.grid());

    EXPECT_FALSE(tracer.setRadius(0));
    EXPECT_FALSE(tracer.setRadius(65));
    EXPECT_EQ(tracer.disc().radius(), 4);
    EXPECT_FALSE(tracer.startDue());

    ASSERT_TRUE(tracer.setRadius(6));
    EXPECT_EQ(tracer.disc().radius(), 6);
    EXPECT_EQ(tracer.disc().marginCells(), 12);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(tracer.runStatus(), RunStatus{});
    for (const RingCell& cell : tracer.disc().ringCells())
        EXPECT_FALSE(cell.shown());
    EXPECT_EQ(edgeCellsOf(tracer.grid()), painted);
    EXPECT_TRUE(tracer.document().isUnsaved());

    const NextResult next = tracer.startNext();
    EXPECT_EQ(next.start, StartOutcome::Placed);
    EXPECT_EQ(tracer.startCentre(), (Cell{25, 10}));

    // Inside a run's pause.
    bool refused = false;
    pump.onEvents = [&](int) {
        pump.onEvents = {};
        refused = !tracer.setRadius(2);
    };
    tracer.setPauseCaption("1");
    (void)tracer.startNext();
    EXPECT_TRUE(refused);
    EXPECT_EQ(tracer.disc().radius(), 6);
}

// A horizontal edge across the image with a gap of g cells: the disc
// rolling along its top bridges the gap, and reaches the cells beyond it,
// exactly when g <= 2R - 2; a wider gap lets it through, under the edge.
TEST_F(RadiusFixture, AGapClosesExactlyWhenItIsAtMostTwiceTheRadiusLessTwo)
{
    const GridSize size{60, 20};
    for (int radius = 1; radius <= 10; ++radius)
        for (int gap = 1; gap <= 2 * radius + 2; ++gap) {
            SCOPED_TRACE("radius " + std::to_string(radius) + ", gap " + std::to_string(gap));
            ASSERT_TRUE(tracer.setRadius(radius));
            Cells edge;
            for (int col = 0; col < size.width; ++col)
                if (col < 30 || col >= 30 + gap)
                    edge.push_back({10, col});
            image(size, edge);
            ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
            ASSERT_EQ(tracer.disc().heading().forward, North) << "from the right border, onto the top";
            (void)tracer.run();
            const bool closed = tracer.grid().state(10 * size.width + 5) == DarkGreen;
            EXPECT_EQ(closed, gap <= 2 * radius - 2);
        }
}

// Many pictures and radii: after every step no edge cell stands strictly
// inside the contact ring (on the disc and off its rim).
TEST_F(RadiusFixture, NoEdgeCellIsEverInsideTheContactRing)
{
    SeededRandom random(22);
    int checkedSteps = 0;
    for (int k = 0; k < 400; ++k) {
        const int radius = k < 8 ? k + 1 : k % 40 == 0 ? 64 : k % 40 == 20 ? 32 : random.between(1, 16);
        const GridSize size{random.between(3, 24), random.between(3, 24)};
        const int density = random.between(1, 45);
        ASSERT_TRUE(tracer.setRadius(radius));
        tracer.resizeImage(size);
        for (int i = 0; i < size.cellCount(); ++i)
            if (random.chance(density))
                tracer.setCell(i, Blue);
        tracer.requireStart();
        if (tracer.placeAtStart() != StartOutcome::Placed)
            continue;
        SCOPED_TRACE("picture " + std::to_string(k) + ", radius " + std::to_string(radius));
        const int reach = tracer.disc().shape().reach();
        bool inside = false;
        tracer.setStepHook([&] {
            ++checkedSteps;
            const Cell centre = tracer.disc().centre();
            for (int dr = -(radius - 1); dr <= radius - 1 && !inside; ++dr)
                for (int dc = -(radius - 1); dc <= radius - 1 && !inside; ++dc) {
                    if (std::abs(dr) + std::abs(dc) > reach - 1)
                        continue;
                    const int row = centre.row + dr;
                    const int col = centre.col + dc;
                    if (tracer.grid().inGrid(row, col) && tracer.grid().isEdgeCell(row * size.width + col)) {
                        inside = true;
                        ADD_FAILURE() << "edge cell " << row << "," << col << " inside the disc at "
                                      << centre.row << "," << centre.col;
                    }
                }
        });
        (void)tracer.run();
        tracer.setStepHook({});
    }
    EXPECT_GT(checkedSteps, 5000);
}

// Disc Radius in the session: the current radius offered; a blank answer
// or Cancel changes nothing, a wrong one is said in a box.
TEST_F(SessionFixture, TheRadiusQuestionTakesAWholeNumberFrom1To64)
{
    struct Case {
        std::string answer;
        int radius;         // after the answer
        bool said;          // the box that says what a radius is
    };
    const Case table[] = {
        {"", 4, false},    {"  ", 4, false},  {"6", 6, false},    {" 12 ", 12, false}, {"1", 1, false},
        {"64", 64, false}, {"0", 64, true},   {"65", 64, true},   {"-3", 64, true},    {"2.5", 64, true},
        {"+7", 64, true},  {"seven", 64, true}, {"3 4", 64, true}, {"99999999999999999999", 64, true},
        {"04", 4, false},
    };
    int last = 4;
    for (const Case& c : table) {
        SCOPED_TRACE("\"" + c.answer + "\"");
        dialogs.prompts.clear();
        dialogs.defaultAnswers.clear();
        dialogs.messages.clear();
        dialogs.inputs = {c.answer};
        session.askRadius();
        EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Radius of the disc (1 to 64 cells)?"});
        EXPECT_EQ(dialogs.defaultAnswers, std::vector<std::string>{std::to_string(last)});
        EXPECT_EQ(dialogs.messages, c.said ? std::vector<std::string>{"The radius is a whole number from 1 to 64."}
                                           : std::vector<std::string>{});
        EXPECT_EQ(tracer.disc().radius(), c.radius);
        last = c.radius;
    }
}

// During a run, in its pause or in a run nested in it, the question is not
// asked: a box says when the radius can change.
TEST_F(SessionFixture, TheRadiusQuestionWaitsForTheRunsToEnd)
{
    click(19, 10);
    session.endPause();
    tracer.setPauseCaption("1");
    int depthSeen = 0;
    pump.onEvents = [&](int) {
        depthSeen = std::max(depthSeen, tracer.runDepth());
        if (tracer.runDepth() == 1 && depthSeen == 1) {
            (void)session.startNext(); // a nested run; its pause asks
        } else if (tracer.runDepth() == 2) {
            pump.onEvents = {};
            dialogs.inputs = {"6"};
            session.askRadius();
            session.stopRuns();
        }
    };
    (void)session.startNext();
    EXPECT_EQ(depthSeen, 2);
    EXPECT_TRUE(dialogs.prompts.empty());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"The radius can change when no run is under way."});
    EXPECT_EQ(tracer.disc().radius(), 4);
}

} // namespace
