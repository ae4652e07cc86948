#pragma once
#include "grid/cellgrid.h"
#include "session/session.h"

#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

namespace disctrace {

// The canvas's layout in twips, 15 to a pixel at full size: a cell of
// min(24, max(1, 865 / (max(W, H) + 2 margins))) pixels, the image the margin
// in from the top left. The margin is the drawn disc's (Disc::marginCells).
inline constexpr int twipsPerPixel = 15;
inline constexpr int canvasSidePixels = 865; // 12975 twips
int canvasCellPixels(GridSize size, int marginCells);

struct CanvasLayout {
    int cellSize = 0; // twips
    int gridLeft = 0;
    int gridTop = 0;
};
CanvasLayout canvasLayout(GridSize size, int marginCells);

// A pointer position in twips.
struct Position {
    double x = 0;
    double y = 0;
};

// The position (twips) hits a cell when it lies within the disc inscribed in
// the cell's square, rim included. Never fails, whatever the position.
Hit hitTest(const CellGrid& grid, const CanvasLayout& layout, double x, double y);

// Where the pointer is hit-tested, given its position (twips) and the screen
// pixels a side a cell shows at: there unless the cell is too small for its
// inscribed disc, else at the centre of the cell the position lies on. The
// pointer stands on a screen pixel's top left; under cornerCellPixels a cell
// the pixels the disc leaves out are no longer the square's four corners but
// most of its top and left edges (at one pixel a cell, all of it), so there
// the pixel hits the cell it shows.
inline constexpr double cornerCellPixels = 7;
Position pointerPosition(const CanvasLayout& layout, Position at, double cellPixels);

// The positions between two reported ones that a stroke hit-tests as if
// they had been reported: one every pixel (15 twips) along the segment, which
// is first cut to the grid's area, so a far-off end costs no more than the
// cells crossed. The two ends themselves are not among them; a segment that
// misses the grid, or has an end that is not a finite number, gives none.
std::vector<Position> strokeSamples(const CellGrid& grid, const CanvasLayout& layout, Position from, Position to);

// The mouse on the canvas, at positions in twips, turned into the session's
// cells: the cell each position hits, and while a button is held the cells
// hit between the last position and this one, as if every pixel had been
// reported.
class PointerInput {
public:
    explicit PointerInput(Session& session) : session_(session) {}

    void mousePress(Qt::MouseButton button, double x, double y);
    void mouseMove(double x, double y);
    void mouseRelease() { session_.mouseRelease(); }
    // Hit tests made, the reported positions and the samples between them.
    std::uint64_t hitTestCount() const { return hitTests_; }

private:
    CanvasLayout layout() const;
    std::vector<int> crossedTo(double x, double y);
    Hit reported(double x, double y);

    Session& session_;
    std::optional<Position> lastPosition_; // the stroke's last reported position
    std::uint64_t hitTests_ = 0;
};

} // namespace disctrace
