// The rules that follow the image's size W x H, at sizes that tell the
// sides apart: the border walk for the start, each corner going to the
// first side that meets it; the outer limit four cells out on every side;
// the bound of 25 steps a cell.
#include "tracer_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

std::string named(GridSize size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

struct SizeFixture : MemoryTracerFixture {
    void image(GridSize size, const Cells& blue)
    {
        tracer.resizeImage(size);
        for (auto [r, c] : blue)
            tracer.setCell(r * size.width + c, Blue);
        tracer.requireStart();
    }
};

// One blue cell: where the start is placed, and how the run round the cell
// ends. A cell in the middle of a side is rolled round in 19 steps, as at
// 20 x 20, and the run ends on that side's limit one cell short of the
// start; the bottom-left corner's run ends on the left side's limit.
struct SingleCell {
    GridSize size;
    Cell cell;
    Cell startCentre;
    Offset forward;
    RunEnd end;
    int steps;
    Cell endCentre;
};

TEST_F(SizeFixture, AStartOnEachSideAndCornerAndTheLimitOnEachSide)
{
    const SingleCell table[] = {
        // The one cell is every corner: the bottom row's.
        {{1, 1}, {0, 0}, {4, 0}, East, RunEnd::Start, 20, {4, 0}},

        {{3, 2}, {1, 0}, {5, 0}, East, RunEnd::Limit, 14, {0, -4}},
        {{3, 2}, {1, 1}, {5, 1}, East, RunEnd::Limit, 19, {5, 0}},
        {{3, 2}, {1, 2}, {5, 2}, East, RunEnd::Limit, 19, {5, 1}},
        {{3, 2}, {0, 2}, {0, 6}, North, RunEnd::Limit, 19, {1, 6}},
        {{3, 2}, {0, 1}, {-4, 1}, West, RunEnd::Limit, 19, {-4, 2}},
        {{3, 2}, {0, 0}, {-4, 0}, West, RunEnd::Limit, 19, {-4, 1}},

        {{20, 37}, {36, 0}, {40, 0}, East, RunEnd::Limit, 14, {35, -4}},
        {{20, 37}, {36, 10}, {40, 10}, East, RunEnd::Limit, 19, {40, 9}},
        {{20, 37}, {36, 19}, {40, 19}, East, RunEnd::Limit, 19, {40, 18}},
        {{20, 37}, {18, 19}, {18, 23}, North, RunEnd::Limit, 19, {19, 23}},
        {{20, 37}, {0, 19}, {0, 23}, North, RunEnd::Limit, 19, {1, 23}},
        {{20, 37}, {0, 10}, {-4, 10}, West, RunEnd::Limit, 19, {-4, 11}},
        {{20, 37}, {0, 0}, {-4, 0}, West, RunEnd::Limit, 19, {-4, 1}},
        {{20, 37}, {18, 0}, {18, -4}, South, RunEnd::Limit, 19, {17, -4}},

        {{37, 20}, {19, 0}, {23, 0}, East, RunEnd::Limit, 14, {18, -4}},
        {{37, 20}, {19, 18}, {23, 18}, East, RunEnd::Limit, 19, {23, 17}},
        {{37, 20}, {19, 36}, {23, 36}, East, RunEnd::Limit, 19, {23, 35}},
        {{37, 20}, {10, 36}, {10, 40}, North, RunEnd::Limit, 19, {11, 40}},
        {{37, 20}, {0, 36}, {0, 40}, North, RunEnd::Limit, 19, {1, 40}},
        {{37, 20}, {0, 18}, {-4, 18}, West, RunEnd::Limit, 19, {-4, 19}},
        {{37, 20}, {0, 0}, {-4, 0}, West, RunEnd::Limit, 19, {-4, 1}},
        {{37, 20}, {10, 0}, {10, -4}, South, RunEnd::Limit, 19, {9, -4}},
    };
    for (const SingleCell& c : table) {
        SCOPED_TRACE(named(c.size) + ", cell " + std::to_string(c.cell.row) + "," + std::to_string(c.cell.col));
        image(c.size, {{c.cell.row, c.cell.col}});
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
        EXPECT_EQ(tracer.startRow(), c.cell.row);
        EXPECT_EQ(tracer.startCentre(), c.startCentre);
        EXPECT_EQ(tracer.disc().centre(), c.startCentre);
        EXPECT_EQ(tracer.disc().heading().forward, c.forward);

        const RunResult r = tracer.run();
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_EQ(tracer.disc().centre(), c.endCentre);
        EXPECT_EQ(tracer.startRow(), c.end == RunEnd::Limit ? std::optional<std::int16_t>(c.cell.row) : std::nullopt);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// Two blue cells on one side: the walk meets first the one nearer the
// corner it starts that side from.
TEST_F(SizeFixture, EachSideIsWalkedInItsDirection)
{
    struct Case {
        const char* side;
        GridSize size;
        Cells blue;
        Cell first;
    };
    const Case table[] = {
        {"bottom, left to right", {37, 20}, {{19, 30}, {19, 5}}, {19, 5}},
        {"right, upwards", {37, 20}, {{5, 36}, {15, 36}}, {15, 36}},
        {"top, right to left", {37, 20}, {{0, 5}, {0, 30}}, {0, 30}},
        {"left, downwards", {37, 20}, {{15, 0}, {5, 0}}, {5, 0}},
        {"bottom, left to right", {20, 37}, {{36, 15}, {36, 4}}, {36, 4}},
        {"right, upwards", {20, 37}, {{5, 19}, {30, 19}}, {30, 19}},
        {"top, right to left", {20, 37}, {{0, 4}, {0, 15}}, {0, 15}},
        {"left, downwards", {20, 37}, {{30, 0}, {5, 0}}, {5, 0}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(named(c.size) + ", " + c.side);
        image(c.size, c.blue);
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
        EXPECT_EQ(tracer.startRow(), c.first.row);
        const Offset left = tracer.disc().heading().left;
        EXPECT_EQ(tracer.startCentre(),
                  (Cell{std::int16_t(c.first.row - 4 * left.dRow), std::int16_t(c.first.col - 4 * left.dCol)}));
    }
}

// A disc circling an empty image outside its limit never ends by itself:
// the bound of 25 steps a cell ends it.
TEST_F(SizeFixture, TheStepBoundIs25StepsACell)
{
    struct Case {
        GridSize size;
        int bound;
    };
    const Case table[] = {{{1, 1}, 25}, {{3, 2}, 150}, {{20, 37}, 18500}, {{37, 20}, 18500}, {{20, 20}, 10000}};
    for (const Case& c : table) {
        SCOPED_TRACE(named(c.size));
        EXPECT_EQ(Tracer::maxSteps(c.size), c.bound);
        image(c.size, {});
        tracer.placeDisc({std::int16_t(c.size.height + 6), 0}, Heading::facing(East));
        tracer.setStart(0, {-100, -100});
        changeCellInEveryPause(0); // out of the circling disc's reach
        const RunResult r = tracer.run();
        EXPECT_EQ(r.end, RunEnd::Steps);
        EXPECT_EQ(r.steps, c.bound);
    }
}

} // namespace
