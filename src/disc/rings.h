#pragma once
#include "grid/cellgrid.h"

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

// An arc position at or past the ring size stands for that position minus
// the ring size, subtracted once.
constexpr int ringIndex(int position, int ringSize)
{
    return position >= ringSize ? position - ringSize : position;
}

} // namespace disctrace
