#include "grid/cellgrid.h"

#include <gtest/gtest.h>

using namespace disctrace;

TEST(CellGrid, IndexArithmeticBothWays)
{
    struct Case {
        std::int16_t row, col, index;
    };
    const Case cases[] = {{0, 0, 0}, {0, 19, 19}, {1, 0, 20}, {19, 19, 399}, {7, 13, 153}};
    for (const Case& c : cases) {
        EXPECT_EQ(CellGrid().index({c.row, c.col}), c.index);
        EXPECT_EQ(CellGrid().cellAt(c.index), (Cell{c.row, c.col})) << c.index;
    }
}

TEST(CellGrid, InGridHasFixedBounds)
{
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {20, 0}, {0, 20}, {-4, 23}};
    const std::pair<int, int> inside[] = {{0, 0}, {19, 19}, {0, 19}};
    for (auto [r, c] : outside)
        EXPECT_FALSE(CellGrid().inGrid(r, c)) << r << "," << c;
    for (auto [r, c] : inside)
        EXPECT_TRUE(CellGrid().inGrid(r, c)) << r << "," << c;
}

TEST(CellGrid, ColoursAreExactAndOnlyBlueAndDarkGreenAreEdgeCells)
{
    EXPECT_EQ(White, 0xFFFFFFu);
    EXPECT_EQ(Blue, 0x0000FFu);
    EXPECT_EQ(Green, 0x00FF00u);
    EXPECT_EQ(DarkGreen, rgb(0, 150, 80));
    CellGrid g;
    const std::pair<Rgb, bool> cases[] = {{White, false}, {Blue, true}, {Green, false}, {DarkGreen, true},
                                          {rgb(0, 0, 254), false}};
    for (auto [colour, edge] : cases) {
        g.setColour(5, colour);
        EXPECT_EQ(g.isEdgeCell(5), edge) << std::hex << colour;
    }
}

TEST(CellGrid, ClearMakesEverythingWhiteWithThinBorders)
{
    CellGrid g;
    g.setColour(0, Blue);
    g.setColour(200, DarkGreen);
    g.setColour(399, Green);
    g.setBorderWidth(17, 5);
    g.clear();
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(g.colour(i), White) << i;
        EXPECT_EQ(g.borderWidth(i), 1) << i;
    }
}

TEST(CellGrid, ReduceMakesTheContourThePath)
{
    CellGrid g;
    g.setColour(0, Blue);
    g.setColour(1, Green);
    g.setColour(2, DarkGreen);
    g.reduceBlueToGreen();
    EXPECT_EQ(g.colour(0), White);
    EXPECT_EQ(g.colour(1), Blue);
    EXPECT_EQ(g.colour(2), Blue);
    EXPECT_EQ(g.colour(3), White);

    // A second reduce finds no contour left: the image goes white.
    g.reduceBlueToGreen();
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(g.colour(i), White) << i;
}

TEST(CellGrid, ReduceOfAPathWithoutContourLeavesNothing)
{
    CellGrid g;
    for (int i = 0; i < 400; i += 7)
        g.setColour(i, Blue);
    g.reduceBlueToGreen();
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(g.colour(i), White) << i;
}

TEST(CellGrid, TextHasARowOfOneCharacterPerCellALine)
{
    CellGrid g;
    g.setColour(0, Blue);
    g.setColour(19, Green);
    g.setColour(CellGrid().index({19, 0}), DarkGreen);
    g.setColour(CellGrid().index({19, 1}), Red); // no cell colour: shown as white
    std::string expected;
    for (int row = 0; row < 20; ++row)
        expected += std::string(20, '.') + '\n';
    expected[0] = 'B';
    expected[19] = 'g';
    expected[19 * 21] = 'D';
    EXPECT_EQ(gridText(g), expected);
}
