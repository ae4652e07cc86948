#pragma once
// Twips on the canvas of a 20 x 20 image, for the tests of the pointer's hit
// test and of strokes given as positions.
#include "picture/pointer.h"
#include "session_fixture.h"

namespace disctrace::testing {

// Twips of the left and top edges of column col and row row, and of the
// centre of cell (row, col).
inline const CanvasLayout textLayout = canvasLayout(CellGrid().size(), Disc().marginCells());
inline double edgeX(int col) { return textLayout.gridLeft + textLayout.cellSize * col; }
inline double edgeY(int row) { return textLayout.gridTop + textLayout.cellSize * row; }
inline double cx(int col) { return edgeX(col) + textLayout.cellSize / 2; }
inline double cy(int row) { return edgeY(row) + textLayout.cellSize / 2; }

// A session driven by the pointer in twips.
struct PointerSessionFixture : SessionFixture {
    PointerInput pointer{session};
};

} // namespace disctrace::testing
