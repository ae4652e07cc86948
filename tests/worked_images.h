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

// Shapes that touch no border, traced from the inner scan's start: a size
// (columns, rows) and its blue cells.
struct InnerShape {
    int width;
    int height;
    Cells cells;
};

// One cell in the middle of a 9 x 9 image.
inline InnerShape innerDot() { return {9, 9, {{4, 4}}}; }

// A dotted circle of radius 5 round (9, 9), with gaps of 2 between its 13 dots.
inline InnerShape dottedCircle()
{
    InnerShape circle{20, 20, {}};
    for (int index : {87, 90, 105, 112, 144, 154, 194, 204, 233, 245, 267, 271, 289})
        circle.cells.push_back({index / 20, index % 20});
    return circle;
}

// 24 x 18: a square frame two cells thick, rows 9 to 16 and columns 2 to 9
// round a hole of 4 x 4, and three dots on row 2.
inline Cells frameOuterRing()
{
    Cells ring;
    for (int r = 9; r <= 16; ++r)
        for (int c = 2; c <= 9; ++c)
            if (r == 9 || r == 16 || c == 2 || c == 9)
                ring.push_back({r, c});
    return ring;
}
inline Cells frameInnerRing()
{
    Cells ring;
    for (int r = 10; r <= 15; ++r)
        for (int c = 3; c <= 8; ++c)
            if (r == 10 || r == 15 || c == 3 || c == 8)
                ring.push_back({r, c});
    return ring;
}
inline Cells frameDots() { return {{2, 15}, {2, 17}, {2, 19}}; }
inline InnerShape frameAndDots()
{
    InnerShape image{24, 18, frameOuterRing()};
    for (const Cells& more : {frameInnerRing(), frameDots()})
        image.cells.insert(image.cells.end(), more.begin(), more.end());
    return image;
}

} // namespace disctrace::testing
