#pragma once
// A large image: 2048 x 2048 cells, the path the outline of a square of 1024
// cells a side standing on the bottom row. The disc rolls round its outside
// in a few thousand steps.
#include "grid/imagefolder.h"

namespace disctrace::testing {

inline constexpr GridSize largeSize{2048, 2048};
inline constexpr int largeRunSteps = 4111;

inline bool onLargePath(int row, int col)
{
    const int top = 1024, bottom = 2047, left = 512, right = 1535;
    const bool inRows = row >= top && row <= bottom, inCols = col >= left && col <= right;
    return (inRows && (col == left || col == right)) || (inCols && (row == top || row == bottom));
}

// The image as a reload reads it.
inline ImageRead largeImage()
{
    ImageRead read;
    read.opened = true;
    read.size = largeSize;
    read.cells = EdgeCells(read.size);
    for (int row = 0; row < largeSize.height; ++row)
        for (int col = 0; col < largeSize.width; ++col)
            if (onLargePath(row, col))
                read.cells.set(row * largeSize.width + col);
    read.lines = int(read.cells.count());
    return read;
}

} // namespace disctrace::testing
