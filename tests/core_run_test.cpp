/*
 * Runs the tracer over small hand-drawn images and compares the figures of the run, and the whole
 * grid as text, with what is expected. draw() puts the cells in place, startNext() places or keeps
 * the disc and runs it, and its result tells how the run ended. Successive calls share one tracer,
 * so the disc and the colours left by one run are where the next begins.
 */
#include "tracer_fixture.h"

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct RunFixture : MemoryTracerFixture {
    std::string picture() const { return gridText(tracer.grid()); }
    // The text of a grid white but for the cells given.
    static std::string expected(const Cells& dark, const Cells& green, const Cells& blue = {})
    {
        // Filled in the order dark, green, blue, so a cell given twice ends with the later colour.
        CellGrid grid;
        for (auto [r, c] : dark)
            grid.setState(CellGrid().index({std::int16_t(r), std::int16_t(c)}), DarkGreen);
        for (auto [r, c] : green)
            grid.setState(CellGrid().index({std::int16_t(r), std::int16_t(c)}), Green);
        for (auto [r, c] : blue)
            grid.setState(CellGrid().index({std::int16_t(r), std::int16_t(c)}), Blue);
        return gridText(grid);
    }
};

TEST_F(RunFixture, SingleCellRunsToTheOuterLimitThenReturnsThenStartsAgain)
{
    draw({{19, 10}});
    NextResult first = tracer.startNext();
    EXPECT_EQ(first.start, StartOutcome::Placed);
    EXPECT_EQ(first.run.end, RunEnd::Limit);
    EXPECT_EQ(first.run.steps, 19);
    // Pauses fall between steps, with none after the last: 19 steps make 18 pauses, and the single
    // step of the second run makes 0.
    EXPECT_EQ(first.run.pauses, 18);
    // The grid's last row is 19, so the centre stands four rows below the image when the limit
    // ends the run.
    EXPECT_EQ(tracer.disc().centre().row, 23);
    EXPECT_EQ(tracer.disc().centre().col, 9);
    EXPECT_EQ(tracer.disc().heading().forward, East);
    EXPECT_EQ(tracer.startRow(), 19);
    EXPECT_EQ(picture(), expected({{19, 10}}, {}));

    // The disc isn't placed anew: it goes on from column 9 to 10 in one step, the dark cell turns
    // blue again and a start falls due, which is why the third call places the disc.
    NextResult second = tracer.startNext();
    EXPECT_EQ(second.start, StartOutcome::Kept);
    EXPECT_EQ(second.run.end, RunEnd::Start);
    EXPECT_EQ(second.run.steps, 1);
    EXPECT_EQ(second.run.pauses, 0);
    EXPECT_EQ(tracer.disc().centre().col, 10);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(picture(), expected({}, {}, {{19, 10}}));

    NextResult third = tracer.startNext();
    EXPECT_EQ(third.start, StartOutcome::Placed);
    EXPECT_EQ(third.run.steps, 19);
    EXPECT_EQ(picture(), expected({{19, 10}}, {}));
}

TEST_F(RunFixture, DottedLineIsClosedByGreen)
{
    draw({{19, 4}, {19, 6}, {19, 8}, {19, 10}, {19, 12}, {19, 14}});
    NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(tracer.disc().centre().row, 23);
    EXPECT_EQ(tracer.disc().centre().col, 3);
    // The white cells between two dots turn green; columns 3 and 15, beyond the ends of the line,
    // stay white.
    EXPECT_EQ(picture(), expected({{19, 4}, {19, 6}, {19, 8}, {19, 10}, {19, 12}, {19, 14}},
                                  {{19, 5}, {19, 7}, {19, 9}, {19, 11}, {19, 13}}));
}

TEST_F(RunFixture, GappedSquareIsClosedByGreen)
{
    const Cells ring = gappedSquare();
    // Stops here if the fixture's square changes, as the two gap cells named below fit this shape
    // alone.
    ASSERT_EQ(ring.size(), 26u);
    draw(ring);
    NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(tracer.disc().centre().row, 23);
    EXPECT_EQ(tracer.disc().centre().col, 5);
    EXPECT_EQ(picture(), expected(ring, {{12, 9}, {12, 10}}));
}

} // namespace
