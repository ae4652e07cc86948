// Strokes given as positions in twips: every cell the pointer passes over
// is painted however few positions are reported, the label shows the last
// real position, and a far-off position costs only the cells crossed.
#include "pointer_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct Drag {
    const char* what;
    Qt::MouseButton button;
    std::vector<Position> positions; // the press, then the moves
    std::vector<int> painted;
};

TEST_F(PointerSessionFixture, AFastDragPaintsEveryCellItsPathPassesOver)
{
    std::vector<int> diagonal;
    for (int k = 0; k < 20; ++k)
        diagonal.push_back(k * 21);
    std::vector<int> column7;
    for (int r = 0; r < 20; ++r)
        column7.push_back(r * 20 + 7);
    const Drag drags[] = {
        {"one move along a row", Qt::LeftButton, {{cx(0), cy(5)}, {cx(19), cy(5)}}, row(5)},
        {"two moves far apart", Qt::LeftButton, {{cx(0), cy(5)}, {cx(11), cy(5)}, {cx(19), cy(5)}}, row(5)},
        {"back and forth", Qt::LeftButton, {{cx(10), cy(5)}, {cx(19), cy(5)}, {cx(0), cy(5)}}, row(5)},
        // Corner to corner: the line runs through the squares' corners, which
        // hit nothing, so only the diagonal is painted.
        {"the diagonal", Qt::LeftButton, {{cx(0), cy(0)}, {cx(19), cy(19)}}, diagonal},
        // From far above the window to far below it.
        {"through the grid from far off", Qt::LeftButton, {{cx(7), -1e9}, {cx(7), 1e9}}, column7},
        // Leaving the grid and coming back in elsewhere.
        {"out and back in", Qt::LeftButton, {{cx(2), cy(3)}, {cx(2), 0}, {cx(5), 0}, {cx(5), cy(3)}}, {62, 42, 22, 2, 5, 25, 45, 65}},
        {"only the margin", Qt::LeftButton, {{0, 0}, {14000, 0}, {14000, 14000}}, {}},
    };
    for (const Drag& d : drags) {
        session.clearImage();
        // Where the pointer was before the press is no part of the stroke.
        pointer.mouseMove(cx(0), cy(19));
        pointer.mousePress(d.button, d.positions[0].x, d.positions[0].y);
        for (std::size_t k = 1; k < d.positions.size(); ++k)
            pointer.mouseMove(d.positions[k].x, d.positions[k].y);
        pointer.mouseRelease();
        std::vector<int> painted = d.painted;
        std::sort(painted.begin(), painted.end());
        EXPECT_EQ(cellsOf(Blue), painted) << d.what;
        EXPECT_EQ(file("unsaved.dat"), lines(painted)) << d.what;
    }
}

TEST_F(PointerSessionFixture, AFastRightDragWipesTheWholeRowAndTheLabelShowsTheLastRealPosition)
{
    for (int c = 0; c < 20; ++c)
        tracer.setCell(5 * 20 + c, Blue);
    pointer.mousePress(Qt::RightButton, cx(0), cy(5));
    pointer.mouseMove(cx(19) + 150, cy(5) + 150); // in the corner of (5, 19)
    EXPECT_EQ(session.pointerText(), "( 5, 19 )");
    EXPECT_EQ(session.pointerCell(), -1);
    pointer.mouseRelease();
    EXPECT_EQ(cellsOf(Blue), std::vector<int>());
    ASSERT_EQ(session.history().undoSteps(), 1u); // one stroke, one step
    session.undo();
    EXPECT_EQ(cellsOf(Blue), row(5));
}

TEST_F(PointerSessionFixture, AFarOffPositionCostsOnlyTheCellsCrossed)
{
    // Hit tests a move may make for each cell it crosses: one a pixel (15
    // twips), plus the move's own position and the entry into the grid.
    const std::uint64_t perCell = canvasLayout(CellGrid().size(), Disc().marginCells()).cellSize / 15;
    struct Move {
        const char* what;
        Position from, to;
        std::uint64_t cellsCrossed;
        bool paintsThem; // beyond the precision of a double only the cost counts
    };
    const Move moves[] = {
        {"out to far off", {cx(19), cy(5)}, {1e12, cy(5)}, 1, true},
        {"back from far off", {1e12, cy(5)}, {cx(0), cy(5)}, 20, true},
        {"far off past the grid", {-1e15, -1e15}, {1e15, -1e15 + 1}, 0, true},
        {"diagonally from far off", {-1e9, -1e9}, {1e9, 1e9}, 20, true},
        {"from one far side to the other", {-1e300, cy(3)}, {1e300, -1e300}, 20, false},
        {"an end at infinity: the pressed cell alone", {cx(3), cy(3)}, {HUGE_VAL, cy(3)}, 1, true},
    };
    for (const Move& m : moves) {
        session.clearImage();
        pointer.mousePress(Qt::LeftButton, m.from.x, m.from.y);
        const std::uint64_t before = pointer.hitTestCount();
        pointer.mouseMove(m.to.x, m.to.y);
        const std::uint64_t tests = pointer.hitTestCount() - before;
        pointer.mouseRelease();
        EXPECT_LE(tests, m.cellsCrossed * perCell + 2) << m.what;
        EXPECT_GE(tests, 1u) << m.what;
        if (m.paintsThem) {
            EXPECT_EQ(cellsOf(Blue).size(), m.cellsCrossed) << m.what;
        }
    }
}

} // namespace
