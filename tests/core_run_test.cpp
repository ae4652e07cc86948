#include "tracer_fixture.h"

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct RunFixture : MemoryTracerFixture {
    std::string picture() const
    {
        std::string s;
        for (int i = 0; i < 400; ++i) {
            const Rgb c = tracer.grid.colour(i);
            s += c == Blue ? 'B' : c == Green ? 'g' : c == DarkGreen ? 'D' : '.';
        }
        return s;
    }
    static std::string expected(const std::vector<std::pair<int, int>>& dark, const std::vector<std::pair<int, int>>& green)
    {
        std::string s(400, '.');
        for (auto [r, c] : dark)
            s[r * 20 + c] = 'D';
        for (auto [r, c] : green)
            s[r * 20 + c] = 'g';
        return s;
    }
};

TEST_F(RunFixture, SingleCellRunsToTheOuterLimitThenReturnsThenStartsAgain)
{
    draw({{19, 10}});
    NextResult first = tracer.startNext();
    EXPECT_EQ(first.start, StartOutcome::Placed);
    EXPECT_EQ(first.run.end, RunEnd::Limit);
    EXPECT_EQ(first.run.steps, 19);
    EXPECT_EQ(first.run.pauses, 18);
    EXPECT_EQ(tracer.disc.centerRow, 23);
    EXPECT_EQ(tracer.disc.centerCol, 9);
    EXPECT_EQ(tracer.disc.forwardDir, East);
    EXPECT_EQ(tracer.startRow, 19);
    EXPECT_EQ(picture(), expected({{19, 10}}, {}));

    NextResult second = tracer.startNext();
    EXPECT_EQ(second.start, StartOutcome::Kept);
    EXPECT_EQ(second.run.end, RunEnd::Start);
    EXPECT_EQ(second.run.steps, 1);
    EXPECT_EQ(second.run.pauses, 0);
    EXPECT_EQ(tracer.disc.centerCol, 10);
    EXPECT_EQ(tracer.startRow, -1);
    EXPECT_EQ(picture(), expected({}, {}).replace(19 * 20 + 10, 1, "B"));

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
    EXPECT_EQ(tracer.disc.centerRow, 23);
    EXPECT_EQ(tracer.disc.centerCol, 3);
    EXPECT_EQ(picture(), expected({{19, 4}, {19, 6}, {19, 8}, {19, 10}, {19, 12}, {19, 14}},
                                  {{19, 5}, {19, 7}, {19, 9}, {19, 11}, {19, 13}}));
}

TEST_F(RunFixture, GappedSquareIsClosedByGreen)
{
    const Cells ring = gappedSquare();
    ASSERT_EQ(ring.size(), 26u);
    draw(ring);
    NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(tracer.disc.centerRow, 23);
    EXPECT_EQ(tracer.disc.centerCol, 5);
    EXPECT_EQ(picture(), expected(ring, {{12, 9}, {12, 10}}));
}

} // namespace
