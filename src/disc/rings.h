#pragma once
#include "grid/cellgrid.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace disctrace {

// A step from one cell to another as (dRow, dCol); rows grow downwards.
struct Offset {
    std::int16_t dRow = 0;
    std::int16_t dCol = 0;

    // A quarter turn counter-clockwise, and clockwise, on screen.
    constexpr Offset turnedLeft() const { return {std::int16_t(-dCol), dRow}; }
    constexpr Offset turnedRight() const { return {dCol, std::int16_t(-dRow)}; }
    constexpr Offset reversed() const { return {std::int16_t(-dRow), std::int16_t(-dCol)}; }
    friend bool operator==(Offset, Offset) = default;
};

constexpr Cell operator+(Cell c, Offset d)
{
    return {std::int16_t(c.row + d.dRow), std::int16_t(c.col + d.dCol)};
}

inline constexpr Offset North{-1, 0};
inline constexpr Offset East{0, 1};
inline constexpr Offset South{1, 0};
inline constexpr Offset West{0, -1};

// Where the disc goes forward and where its left is. Each turns on its own,
// so a heading stays what it was made of, even one that is none of the four.
struct Heading {
    Offset forward;
    Offset left;

    // Facing forward, with the left a quarter turn counter-clockwise from it.
    static constexpr Heading facing(Offset forward) { return {forward, forward.turnedLeft()}; }
    constexpr Heading turnedLeft() const { return {forward.turnedLeft(), left.turnedLeft()}; }
    constexpr Heading turnedRight() const { return {forward.turnedRight(), left.turnedRight()}; }
    friend bool operator==(const Heading&, const Heading&) = default;
};

// Both rings run clockwise on screen from the cell straight above the centre.
inline constexpr int bodyRingSize = 16;
inline constexpr int contactRingSize = 20;

inline constexpr std::array<Offset, bodyRingSize> bodyRing{{
    {-3, 0}, {-3, 1}, {-2, 2}, {-1, 3}, {0, 3}, {1, 3}, {2, 2}, {3, 1},
    {3, 0}, {3, -1}, {2, -2}, {1, -3}, {0, -3}, {-1, -3}, {-2, -2}, {-3, -1},
}};

inline constexpr std::array<Offset, contactRingSize> contactRing{{
    {-4, 0}, {-4, 1}, {-3, 2}, {-2, 3}, {-1, 4}, {0, 4}, {1, 4}, {2, 3}, {3, 2}, {4, 1},
    {4, 0}, {4, -1}, {3, -2}, {2, -3}, {1, -4}, {0, -4}, {-1, -4}, {-2, -3}, {-3, -2}, {-4, -1},
}};

// The contact ring's radius: the farthest any of its cells stands from the
// centre, along a row or a column.
inline constexpr int contactRingRadius = 4;

constexpr int farthestOf(const auto& ring)
{
    int farthest = 0;
    for (const Offset& d : ring)
        farthest = std::max({farthest, d.dRow < 0 ? -d.dRow : int(d.dRow), d.dCol < 0 ? -d.dCol : int(d.dCol)});
    return farthest;
}
static_assert(farthestOf(contactRing) == contactRingRadius);

// The room around the image, in cells on every side, that lets the disc
// stand anywhere on its edge: twice the contact radius.
inline constexpr int marginCells = 2 * contactRingRadius;

// An arc position at or past the ring size stands for that position minus
// the ring size, subtracted once.
constexpr int ringIndex(int position, int ringSize)
{
    return position >= ringSize ? position - ringSize : position;
}

} // namespace disctrace
