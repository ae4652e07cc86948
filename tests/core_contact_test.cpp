#include "disc/contact.h"
#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <gtest/gtest.h>

#include <string>

using namespace disctrace;

namespace {

struct ContactFixture : ::testing::Test {
    CellGrid grid;
    Disc disc;
    ContactSensor sensor{disc, grid};

    void SetUp() override { disc.setUpRings(); }
    void place(int row, int col, Offset forward)
    {
        disc.setHeading(Heading::facing(forward));
        disc.moveTo({std::int16_t(row), std::int16_t(col)});
    }
    CellState at(int r, int c) const { return grid.state(r * 20 + c); }
    void set(int r, int c, CellState colour) { grid.setState(r * 20 + c, colour); }
};

// The worked picture: heading east at (10, 5); (7, 7) and (6, 5) blue on the
// left arc, the reference cell (7, 3) green (A) or white (B).
struct SidePainterCase {
    const char* name;
    CellState reference;
    CellState after66, after64, after73;
};

class SidePainter : public ContactFixture, public ::testing::WithParamInterface<SidePainterCase> {};

TEST_P(SidePainter, LeftArcPaintsFrontToRear)
{
    const SidePainterCase& c = GetParam();
    place(10, 5, East);
    set(7, 7, Blue);
    set(6, 5, Blue);
    set(7, 3, c.reference);
    sensor.paintLeftGreen();
    EXPECT_EQ(at(8, 8), Green);
    EXPECT_EQ(at(7, 7), DarkGreen);
    EXPECT_EQ(at(6, 6), c.after66);
    EXPECT_EQ(at(6, 5), DarkGreen);
    EXPECT_EQ(at(6, 4), c.after64);
    EXPECT_EQ(at(7, 3), c.after73);
    EXPECT_EQ(at(8, 2), White);
}

TEST_P(SidePainter, LeftSidePaintsItsThreeCells)
{
    const SidePainterCase& c = GetParam();
    place(10, 5, East);
    set(7, 7, Blue);
    set(6, 5, Blue);
    set(7, 3, c.reference);
    sensor.paintSideGreen();
    EXPECT_EQ(at(6, 6), Green); // no edge cell met yet in its own walk
    EXPECT_EQ(at(6, 5), DarkGreen);
    EXPECT_EQ(at(6, 4), c.after64);
    EXPECT_EQ(at(7, 7), Blue); // not on the side arc
    EXPECT_EQ(at(8, 8), White);
}

INSTANTIATE_TEST_SUITE_P(WorkedExample, SidePainter,
                         ::testing::Values(SidePainterCase{"A", Green, Green, Green, Green},
                                           SidePainterCase{"B", White, White, White, White},
                                           // Any colour but white sets the reference flag.
                                           SidePainterCase{"Blue", Blue, Green, Green, DarkGreen},
                                           SidePainterCase{"DarkGreen", DarkGreen, Green, Green, DarkGreen}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactFixture, LeftContactStopsAtTheFirstEdgeCellInItsWalk)
{
    place(10, 5, East);
    set(7, 7, Blue);
    set(6, 5, Blue);
    EXPECT_FALSE(sensor.leftIsClear());
    EXPECT_EQ(at(6, 5), DarkGreen);
    EXPECT_EQ(at(7, 7), Blue);
}

TEST_F(ContactFixture, FrontContactWalksFrontLeftToFrontRight)
{
    place(10, 5, East);
    set(7, 7, Blue);   // position 2, first
    set(13, 7, Blue);  // position 8, last
    EXPECT_TRUE(sensor.frontTouches());
    EXPECT_EQ(at(7, 7), DarkGreen);
    EXPECT_EQ(at(13, 7), Blue);
    // DarkGreen still counts as contact; green never does.
    EXPECT_TRUE(sensor.frontTouches());
    set(7, 7, Green);
    set(13, 7, Green);
    EXPECT_FALSE(sensor.frontTouches());
}

TEST_F(ContactFixture, SharedFrontLeftCellIsContactForBoth)
{
    place(10, 5, East);
    set(7, 7, Blue); // ring index 2: on the front arc and the left arc
    EXPECT_FALSE(sensor.leftIsClear());
    set(7, 7, Blue);
    EXPECT_TRUE(sensor.frontTouches());
}

TEST_F(ContactFixture, BackTouchesAnEdgeCellAndMarksIt)
{
    place(10, 5, East);
    EXPECT_FALSE(sensor.backTouches());
    set(14, 4, Blue); // index 11: (4, -1)
    EXPECT_TRUE(sensor.backTouches());
    EXPECT_EQ(at(14, 4), DarkGreen);
}

TEST_F(ContactFixture, ArcsOutsideTheImageTouchAndPaintNothing)
{
    place(-10, -10, East);
    EXPECT_FALSE(sensor.frontTouches());
    EXPECT_TRUE(sensor.leftIsClear());
    EXPECT_FALSE(sensor.backTouches());
    sensor.paintFrontGreen();
    sensor.paintLeftGreen();
    sensor.paintSideGreen();
    sensor.whitenUnderFront();
    sensor.whitenUnderLeft();
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(grid.state(i), White);
}

TEST_F(ContactFixture, ReferenceCellOutsideTheImageLeavesTheFlagClear)
{
    // Heading east at (11, 1): the reference cell (8, -1) lies outside, so
    // nothing after the first edge cell turns green.
    place(11, 1, East);
    set(8, 3, Blue);
    sensor.paintLeftGreen();
    EXPECT_EQ(at(9, 4), Green);
    EXPECT_EQ(at(8, 3), DarkGreen);
    EXPECT_EQ(at(7, 2), White);
    EXPECT_EQ(at(7, 1), White);
    EXPECT_EQ(at(7, 0), White);
}

TEST_F(ContactFixture, AheadPainterSparesEdgeCells)
{
    place(10, 5, East);
    set(10, 9, Blue);
    set(9, 9, Green);
    sensor.paintFrontGreen();
    EXPECT_EQ(at(10, 9), Blue);
    EXPECT_EQ(at(9, 9), Green);
    EXPECT_EQ(at(7, 7), Green);
    EXPECT_EQ(at(13, 7), Green);
}

TEST_F(ContactFixture, BodyPaintersWhitenTheirArcs)
{
    place(10, 5, East);
    set(10, 8, Blue);      // front body index 4: (0, 3)
    set(7, 5, DarkGreen);  // left body index 0: (-3, 0)
    set(13, 5, Blue);      // index 8: on neither arc
    sensor.whitenUnderFront();
    EXPECT_EQ(at(10, 8), White);
    EXPECT_EQ(at(7, 5), DarkGreen);
    sensor.whitenUnderLeft();
    EXPECT_EQ(at(7, 5), White);
    EXPECT_EQ(at(13, 5), Blue);
}

TEST_F(ContactFixture, BodyOverlapsImageAtTheEdges)
{
    const std::pair<int, int> outside[] = {{-4, 10}, {23, 10}, {10, -4}, {10, 23}, {-3, -3}, {22, 22}};
    const std::pair<int, int> inside[] = {{-3, 10}, {22, 10}, {10, -3}, {-2, -2}};
    for (auto [r, c] : outside) {
        place(r, c, East);
        EXPECT_FALSE(sensor.bodyOverlapsImage()) << r << "," << c;
    }
    for (auto [r, c] : inside) {
        place(r, c, East);
        EXPECT_TRUE(sensor.bodyOverlapsImage()) << r << "," << c;
    }
}

// A disc of any radius senses and paints on its own rings: straight ahead,
// to the left and to the right at its radius, and along its left side.
TEST(ContactAtAnyRadius, TheArcsReachTheRadius)
{
    for (int radius : {1, 2, 5, 8, 12}) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        CellGrid grid(GridSize{40, 40});
        Disc disc(radius);
        ContactSensor sensor(disc, grid);
        disc.setUpRings();
        disc.setHeading(Heading::facing(North));
        disc.moveTo({20, 20});
        auto cell = [&](int r, int c) { return r * 40 + c; };

        grid.setState(cell(20 - radius - 1, 20), Blue); // beyond the front arc
        EXPECT_FALSE(sensor.frontTouches());
        grid.setState(cell(20 - radius, 20), Blue);
        EXPECT_TRUE(sensor.frontTouches());
        EXPECT_EQ(grid.state(cell(20 - radius, 20)), DarkGreen);

        EXPECT_TRUE(sensor.leftIsClear());
        grid.setState(cell(20, 20 - radius), Blue);
        EXPECT_FALSE(sensor.leftIsClear());

        EXPECT_FALSE(sensor.backTouches());
        grid.setState(cell(20, 20 + radius), Blue); // on the right, at the back arc's front end
        EXPECT_TRUE(sensor.backTouches());

        // The side arc: the left edge of the octagon, walked front to rear;
        // with the reference cell white nothing turns green past the edge
        // cell.
        const int reach = disc.shape().reach();
        sensor.paintSideGreen();
        for (int r = 20 - (reach - radius); r <= 20 + (reach - radius); ++r)
            EXPECT_EQ(grid.state(cell(r, 20 - radius)), r < 20 ? Green : r == 20 ? DarkGreen : White) << r;
        EXPECT_EQ(grid.state(cell(20 - (reach - radius) - 1, 20 - radius)), White); // beyond the side arc

        // Straight ahead under the body ring, or the centre itself at radius 1.
        const int ahead = cell(20 - (radius - 1), 20);
        grid.setState(ahead, Blue);
        sensor.whitenUnderFront();
        EXPECT_EQ(grid.state(ahead), White);
    }
}

} // namespace
