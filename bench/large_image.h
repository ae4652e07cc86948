#pragma once
// The large image of the benchmarks: 2048 x 2048 cells, the path the outline
// of a square of 1024 cells a side standing on the bottom row. The disc rolls
// round its outside in a few thousand steps.
#include "grid/gridsize.h"

namespace disctrace::bench {

inline constexpr GridSize largeSize{2048, 2048};

inline bool onLargePath(int row, int col)
{
    const int top = 1024, bottom = 2047, left = 512, right = 1535;
    const bool inRows = row >= top && row <= bottom, inCols = col >= left && col <= right;
    return (inRows && (col == left || col == right)) || (inCols && (row == top || row == bottom));
}

} // namespace disctrace::bench
