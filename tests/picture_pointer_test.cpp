// The canvas's pointer: which cell a position in twips hits, and the
// positions a stroke samples between two reported ones, and the room the
// layout leaves around the image for the disc.
#include "picture/picture.h"
#include "pointer_fixture.h"

#include <cmath>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

TEST(HitTest, TheInscribedDiscHitsRimIncluded)
{
    CellGrid g;
    struct Case {
        double x, y;
        long long row, col;
        int cell;
    };
    const Case cases[] = {
        {cx(3), cy(5), 5, 3, 103},
        // On the shared edge of two cells, on the line through their centres:
        // the right (or lower) cell, at exactly half a cell from its centre.
        {edgeX(4), cy(5), 5, 4, 104},
        {cx(4), edgeY(6), 6, 4, 124},
        // The corner of a square hits nothing.
        {edgeX(4) + 10, edgeY(6) + 10, 6, 4, -1},
        // Just left of or above the image: column or row 0 by truncation, no cell.
        {edgeX(-1) + 1, cy(2), 2, 0, -1},
        {cx(2), edgeY(0) - 200, 0, 2, -1},
        {edgeX(-3), cy(2), 2, -3, -1},
        {edgeX(25), cy(2), 2, 25, -1},
        {cx(19), cy(19), 19, 19, 399},
        {-1e12, 1e12, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const Hit h = hitTest(g, textLayout, c.x, c.y);
        EXPECT_EQ(h.cell, c.cell) << c.x << "," << c.y;
        if (c.x > -1e9) {
            EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
            EXPECT_EQ(h.col, c.col) << c.x << "," << c.y;
        }
    }
    // Very far positions never fail.
    const Hit far = hitTest(g, textLayout, 1e300, -1e300);
    EXPECT_EQ(far.cell, -1);
}

// Every screen pixel of cell (5, 3) shown at n pixels a side: from 7 on the
// four corner pixels lie outside the inscribed disc; under 7 each hits.
TEST(PointerPosition, UnderSevenPixelsACellEveryPixelHitsTheCellItShows)
{
    const CellGrid g;
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 24}) {
        SCOPED_TRACE(std::to_string(n) + " pixels a cell");
        const double pixel = double(textLayout.cellSize) / n;
        auto hitAt = [&](int i, int j) {
            const Position at = pointerPosition(textLayout, {edgeX(3) + i * pixel, edgeY(5) + j * pixel}, n);
            return hitTest(g, textLayout, at.x, at.y);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const bool corner = (i == 0 || i == n - 1) && (j == 0 || j == n - 1);
                const Hit hit = hitAt(i, j);
                EXPECT_EQ(hit.row, 5);
                EXPECT_EQ(hit.col, 3);
                if (n < cornerCellPixels || corner) {
                    EXPECT_EQ(hit.cell, n < cornerCellPixels ? 103 : -1) << i << "," << j;
                }
            }
        }
        EXPECT_EQ(hitAt(n / 2, n / 2).cell, 103);
    }
}

TEST(StrokeSamples, StayOnTheGridAPixelApartAndLeaveTheEndsOut)
{
    const CellGrid g;
    const double left = edgeX(0), right = edgeX(GridSize::textSide);
    const double top = edgeY(0), bottom = edgeY(GridSize::textSide);
    struct Case {
        Position from, to;
        std::size_t count;
    };
    const Case cases[] = {
        {{cx(0), cy(5)}, {cx(19), cy(5)}, 19 * 24 - 1}, // both ends inside: left out
        {{cx(0), cy(5)}, {cx(0) + 10, cy(5)}, 0},        // within a pixel
        {{cx(3), cy(3)}, {cx(3), cy(3)}, 0},
        {{0, cy(5)}, {14000, cy(5)}, 20 * 24 + 1},      // both cut: entry and exit included
        {{0, 0}, {14000, 0}, 0},                        // above the grid
        {{left - 100, top - 100}, {left + 100, top - 300}, 0}, // past a corner
        {{NAN, cy(5)}, {cx(3), cy(5)}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Position> s = strokeSamples(g, textLayout, c.from, c.to);
        EXPECT_EQ(s.size(), c.count) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        Position last = c.from;
        for (const Position& p : s) {
            EXPECT_GE(p.x, left);
            EXPECT_LE(p.x, right);
            EXPECT_GE(p.y, top);
            EXPECT_LE(p.y, bottom);
            if (&p != &s.front() || c.from.x >= left) {
                EXPECT_LE(std::abs(p.x - last.x), 15.0);
                EXPECT_LE(std::abs(p.y - last.y), 15.0);
            }
            last = p;
        }
        if (!s.empty() && c.to.x >= left && c.to.x <= right) {
            EXPECT_LE(std::abs(c.to.x - last.x), 15.0);
            EXPECT_LE(std::abs(c.to.y - last.y), 15.0);
        }
    }
}

// The room around the image is the drawn disc's: twice its radius on every
// side, on the canvas and in the pictures of a run alike.
TEST(DiscMargin, TheLayoutAndThePicturesLeaveTheDiscsRoom)
{
    struct Case {
        int radius;
        CanvasLayout canvas;
        QSize picture;
    };
    const Case cases[] = {
        {4, {360, 2880, 2880}, {865, 865}},      // 865 / (20 + 16) = 24 pixels a cell
        {8, {240, 3840, 3840}, {1249, 1249}},    // 865 / (20 + 32) = 16; the picture keeps 24
        {64, {45, 5760, 5760}, {3865, 3865}},    // 865 / 276 = 3; 4096 / 276 = 14
    };
    const CellGrid g;
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        const Disc disc(c.radius);
        const CanvasLayout layout = canvasLayout(g.size(), disc.marginCells());
        EXPECT_EQ(layout.cellSize, c.canvas.cellSize);
        EXPECT_EQ(layout.gridLeft, c.canvas.gridLeft);
        EXPECT_EQ(layout.gridTop, c.canvas.gridTop);
        const double half = layout.cellSize / 2.0;
        EXPECT_EQ(hitTest(g, layout, layout.gridLeft + 3 * layout.cellSize + half, layout.gridTop + half).cell, 3);
        EXPECT_EQ(renderRunPicture(g, disc).size(), c.picture);
        // The top left cell of the margin stands at the picture's corner.
        const int px = pictureCellPixels(g.size(), disc.marginCells());
        const Cell corner{std::int16_t(-disc.marginCells()), std::int16_t(-disc.marginCells())};
        EXPECT_EQ(PixelGeometry(g, disc.marginCells(), px).ringCellRect(corner).topLeft(), QPoint(0, 0));
    }
}

} // namespace
