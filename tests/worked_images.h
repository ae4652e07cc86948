#pragma once
// The three images whose traces are worked out by hand: one cell, a dotted
// line and a square ring with a gap, all reaching the bottom row.
#include <utility>
#include <vector>

namespace disctrace::testing {

using Cells = std::vector<std::pair<int, int>>;

inline Cells singleCell() { return {{19, 10}}; }

inline Cells dottedLine() { return {{19, 4}, {19, 6}, {19, 8}, {19, 10}, {19, 12}, {19, 14}}; }

// Rows 12 to 19, columns 6 to 13, without (12, 9) and (12, 10): 26 cells.
inline Cells gappedSquare()
{
    Cells ring;
    for (int r = 12; r <= 19; ++r)
        for (int c = 6; c <= 13; ++c)
            if ((r == 12 || r == 19 || c == 6 || c == 13) && !(r == 12 && (c == 9 || c == 10)))
                ring.push_back({r, c});
    return ring;
}

} // namespace disctrace::testing
