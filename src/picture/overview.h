#pragma once
#include "grid/cellgrid.h"

#include <QImage>
#include <QPointF>
#include <QRect>

namespace disctrace {

// A drawing of the cells smaller than a pixel a cell: each pixel shows the
// most visible state of the cells it covers, blue and DarkGreen over green
// over white, so that a path of one cell stays in sight at any scale.
struct OverviewScale {
    double pixelsPerCell = 1; // below 1
    QPointF gridOrigin;       // the image's top left, in the pixels drawn
};

// The pixels of area, in the coordinates the scale gives; a pixel outside
// the image is transparent.
QImage overviewImage(const CellGrid& grid, const OverviewScale& scale, const QRect& area);

// The pixels that show the cell, one or, where it straddles their edges, a
// few.
QRect overviewPixelsOf(const CellGrid& grid, const OverviewScale& scale, int index);

} // namespace disctrace
