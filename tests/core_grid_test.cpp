/*
 * Pins down the grid of cells through its public calls: index and bounds arithmetic, the four cell
 * states, clearing, reducing, the text form, copying and moving, and painting many cells at once.
 * Nearly all cases use the default 20 x 20 grid, where a cell's index is its row times 20 plus its
 * column; the move and paint tests bring sizes of their own. Small observers that count calls show
 * which grid reports a change and how often. The expected values are worked out apart from the
 * grid, cell by cell or character by character.
 */
#include "grid/cellgrid.h"

#include <gtest/gtest.h>

using namespace disctrace;

TEST(CellGrid, IndexArithmeticBothWays)
{
    struct Case {
        std::int16_t row, col, index;
    };
    // Index is row * 20 + column, so (7, 13) gives 7 * 20 + 13 = 153 and the last cell (19, 19)
    // gives 399. Both directions are checked on the same rows.
    const Case cases[] = {{0, 0, 0}, {0, 19, 19}, {1, 0, 20}, {19, 19, 399}, {7, 13, 153}};
    for (const Case& c : cases) {
        EXPECT_EQ(CellGrid().index({c.row, c.col}), c.index);
        EXPECT_EQ(CellGrid().cellAt(c.index), (Cell{c.row, c.col})) << c.index;
    }
}

TEST(CellGrid, InGridHasFixedBounds)
{
    // Row and column must be checked separately: (0, 20) would give index 20, which is a real
    // cell, (1, 0), although column 20 does not exist.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {20, 0}, {0, 20}, {-4, 23}};
    const std::pair<int, int> inside[] = {{0, 0}, {19, 19}, {0, 19}};
    for (auto [r, c] : outside)
        EXPECT_FALSE(CellGrid().inGrid(r, c)) << r << "," << c;
    for (auto [r, c] : inside)
        EXPECT_TRUE(CellGrid().inGrid(r, c)) << r << "," << c;
}

TEST(CellGrid, WhiteIsZeroAndOnlyBlueAndDarkGreenAreEdgeCells)
{
    EXPECT_EQ(int(White), 0);
    CellGrid g;
    const std::pair<CellState, bool> cases[] = {{White, false}, {Blue, true}, {Green, false}, {DarkGreen, true}};
    for (auto [state, edge] : cases) {
        // The same cell is set again for each state, so a new state must fully replace the one
        // before.
        g.setState(5, state);
        EXPECT_EQ(g.isEdgeCell(5), edge) << int(state);
    }
}

TEST(CellGrid, ClearMakesEverythingWhiteWithThinBorders)
{
    CellGrid g;
    g.setState(0, Blue);
    g.setState(200, DarkGreen);
    g.setState(399, Green);
    g.clear();
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(g.state(i), White) << i;
        EXPECT_EQ(g.borderWidth(i), 1) << i;
    }
}

TEST(CellGrid, ReduceMakesTheContourThePath)
{
    CellGrid g;
    g.setState(0, Blue);
    g.setState(1, Green);
    g.setState(2, DarkGreen);
    // Blue goes white while both greens become blue; a white cell stays white.
    g.reduceBlueToGreen();
    EXPECT_EQ(g.state(0), White);
    EXPECT_EQ(g.state(1), Blue);
    EXPECT_EQ(g.state(2), Blue);
    EXPECT_EQ(g.state(3), White);

    // A second reduce finds no contour left: the image goes white.
    g.reduceBlueToGreen();
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(g.state(i), White) << i;
}

TEST(CellGrid, ReduceOfAPathWithoutContourLeavesNothing)
{
    CellGrid g;
    // The step of 7 reaches both ends of the grid, as 57 * 7 = 399 is the last cell.
    for (int i = 0; i < 400; i += 7)
        g.setState(i, Blue);
    g.reduceBlueToGreen();
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(g.state(i), White) << i;
}

TEST(CellGrid, TextHasARowOfOneCharacterPerCellALine)
{
    CellGrid g;
    g.setState(0, Blue);
    g.setState(19, Green);
    g.setState(CellGrid().index({19, 0}), DarkGreen);
    // A cell set to White prints the same dot as one never touched.
    g.setState(CellGrid().index({19, 1}), White);
    std::string expected;
    for (int row = 0; row < 20; ++row)
        expected += std::string(20, '.') + '\n';
    expected[0] = 'B';
    expected[19] = 'g';
    // Each line takes 21 characters, 20 cells and the newline, so row 19 begins at 19 * 21 = 399,
    // though its first cell has index 380.
    expected[19 * 21] = 'D';
    EXPECT_EQ(gridText(g), expected);
}

// A copy of the grid reports to no view; an assignment keeps the target's.
TEST(CellGrid, ACopyCarriesNoObserverAndAnAssignmentKeepsTheTargets)
{
    struct Counter : ImageObserver {
        int cells = 0;
        void cellChanged(int) override { ++cells; }
    };
    Counter watched, other;
    CellGrid grid;
    grid.setObserver(&watched);

    CellGrid copy = grid;
    copy.setState(1, Blue);
    EXPECT_EQ(watched.cells, 0);

    CellGrid target;
    target.setObserver(&other);
    target = grid;
    target.setState(2, Blue);
    grid.setState(3, Blue);
    // Both grids were white at the assignment, so the single call comes from cell 2.
    EXPECT_EQ(other.cells, 1);
    EXPECT_EQ(watched.cells, 1);
}

// A move takes the cells, its size too, and leaves the grid moved from white
// and of its size, changed; the target of an assignment keeps its observer.
TEST(CellGrid, AMoveTakesTheCellsAndLeavesTheOtherGridWhite)
{
    struct Counter : ImageObserver {
        int cells = 0;
        void cellChanged(int) override { ++cells; }
    };
    CellGrid grid({30, 10});
    grid.setState(7, Blue);
    // Taken before the move, so the check below shows that losing its cells counts as a change to
    // the old grid.
    const std::uint64_t changes = grid.changeCount();
    CellGrid moved = std::move(grid);
    EXPECT_EQ(moved.size(), (GridSize{30, 10}));
    EXPECT_EQ(moved.state(7), Blue);
    EXPECT_EQ(grid.size(), (GridSize{30, 10})); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(grid.state(7), White);
    EXPECT_NE(grid.changeCount(), changes);

    Counter watched;
    CellGrid target;
    target.setObserver(&watched);
    target = std::move(moved);
    EXPECT_EQ(target.size(), (GridSize{30, 10}));
    EXPECT_EQ(target.state(7), Blue);
    EXPECT_EQ(moved.state(7), White); // NOLINT(bugprone-use-after-move)
    target.setState(8, Blue);
    // The one call is for cell 8: the assignment brought a new size and a blue cell 7 without
    // calling cellChanged.
    EXPECT_EQ(watched.cells, 1);
}

// Painting a set of cells blue, eight at a time where nobody listens, is
// setting each: over any states, on sizes that end inside a byte of cells,
// and with an observer, which hears of each cell that changes.
TEST(CellGrid, PaintBlueIsSettingEachCellBlue)
{
    struct Counter : ImageObserver {
        int cells = 0;
        void cellChanged(int) override { ++cells; }
    };
    const GridSize sizes[] = {{1, 1}, {7, 3}, {13, 5}, {64, 2}, {65, 3}, {20, 20}};
    for (const GridSize size : sizes)
        for (const bool watched : {false, true}) {
            CellGrid painted(size), expected(size);
            EdgeCells cells(size);
            // The seed depends on the width alone, so the watched and unwatched rounds of a size
            // start from the same cells.
            std::uint32_t random = 12345u + std::uint32_t(size.width);
            for (int i = 0; i < size.cellCount(); ++i) {
                // Unsigned arithmetic wraps, which keeps the sequence well defined; the state and
                // the choice of cell are taken from higher bits of the number.
                random = random * 1103515245u + 12345u;
                const auto state = CellState((random >> 16) & 3u);
                painted.setState(i, state);
                expected.setState(i, state);
                cells.set(i, ((random >> 20) & 1u) != 0);
            }
            cells.set(size.cellCount() - 1); // the last cell, past every whole byte of cells
            Counter counter;
            // Attached only after the random fill, so the counter hears nothing of the setup.
            if (watched)
                painted.setObserver(&counter);
            const std::uint64_t changes = painted.changeCount();
            painted.paintBlue(cells);
            int changed = 0;
            cells.forEachIndex([&](int i) {
                // Counted before the cell is set, so one already blue adds nothing, just as the
                // observer should not hear of it.
                changed += expected.state(i) != Blue;
                expected.setState(i, Blue);
            });
            EXPECT_EQ(gridText(painted), gridText(expected)) << size.width << " x " << size.height;
            EXPECT_NE(painted.changeCount(), changes);
            EXPECT_EQ(counter.cells, watched ? changed : 0);
        }
}
