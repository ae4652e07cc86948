/*
 * Shrinks a grid of cells to an image and, the other way round, finds the pixels a cell falls on.
 * For each pixel the image takes the span of rows and of columns beneath it and keeps the
 * highest-ranked state there. Both directions share the scale, the origin and a small tolerance,
 * so they treat edges alike.
 */
#include "picture/overview.h"

#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace disctrace {

namespace {

// How visible a state is among the cells of one pixel.
constexpr std::array<int, 4> visibility = {/*White*/ 0, /*Blue*/ 3, /*Green*/ 1, /*DarkGreen*/ 2};

// The cells from..to (exclusive) along one axis that pixel p covers.
struct Span {
    int from = 0;
    int to = 0;
};
// At 0.5 pixels a cell and origin 0, pixel 3 covers cells 6 and 7; without the 1e-9, cell 8, which
// only touches its edge, would count too. Clamping leaves the span empty for a pixel outside the
// grid.
Span cellsOf(int p, double origin, double perCell, int count)
{
    const int from = int(std::floor((p - origin) / perCell));
    const int to = int(std::floor((p + 1 - origin) / perCell - 1e-9)) + 1;
    return {std::clamp(from, 0, count), std::clamp(std::max(to, from + 1), 0, count)};
}

} // namespace

QImage overviewImage(const CellGrid& grid, const OverviewScale& scale, const QRect& area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // These colours are opaque, so their plain values also hold in the premultiplied format.
    std::array<QRgb, 4> colours{};
    for (int s = 0; s < 4; ++s)
        colours[s] = toQColor(CellState(s)).rgba();
    const double per = scale.pixelsPerCell;
    const int width = grid.width();
    for (int y = 0; y < area.height(); ++y) {
        const Span rows = cellsOf(area.top() + y, scale.gridOrigin.y(), per, grid.height());
        if (rows.from >= rows.to)
            continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const Span cols = cellsOf(area.left() + x, scale.gridOrigin.x(), per, width);
            if (cols.from >= cols.to)
                continue;
            int best = White;
            // Nothing outranks Blue, so the remaining rows cannot change the result.
            for (int r = rows.from; r < rows.to && best != Blue; ++r)
                for (int c = cols.from; c < cols.to; ++c) {
                    const CellState state = grid.state(r * width + c);
                    if (visibility[state] > visibility[best])
                        best = state;
                }
            line[x] = colours[best];
        }
    }
    return image;
}

QRect overviewPixelsOf(const CellGrid& grid, const OverviewScale& scale, int index)
{
    const Cell cell = grid.cellAt(index);
    const double per = scale.pixelsPerCell;
    const QPoint from(int(std::floor(scale.gridOrigin.x() + cell.col * per)),
                      int(std::floor(scale.gridOrigin.y() + cell.row * per)));
    // QRect includes both corners, hence the last pixel touched: at 0.4, column 2 runs from 0.8 to
    // 1.2, pixels 0 and 1.
    const QPoint to(int(std::floor(scale.gridOrigin.x() + (cell.col + 1) * per - 1e-9)),
                    int(std::floor(scale.gridOrigin.y() + (cell.row + 1) * per - 1e-9)));
    return QRect(from, to);
}

} // namespace disctrace
