#pragma once
#include <array>
#include <cstdint>

namespace disctrace {

// A heading or offset as (dRow, dCol); rows grow downwards.
struct Dir {
    std::int16_t dRow = 0;
    std::int16_t dCol = 0;
    friend bool operator==(Dir, Dir) = default;
};

inline constexpr Dir North{-1, 0};
inline constexpr Dir East{0, 1};
inline constexpr Dir South{1, 0};
inline constexpr Dir West{0, -1};

struct Cell {
    std::int16_t row = 0;
    std::int16_t col = 0;
    friend bool operator==(Cell, Cell) = default;
};

// Both rings run clockwise on screen from the cell straight above the centre.
inline constexpr int bodyRingSize = 16;
inline constexpr int contactRingSize = 20;

inline constexpr std::array<std::int16_t, bodyRingSize> cirRow{-3, -3, -2, -1, 0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3};
inline constexpr std::array<std::int16_t, bodyRingSize> cirCol{0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1};

inline constexpr std::array<std::int16_t, contactRingSize> conRow{-4, -4, -3, -2, -1, 0, 1, 2, 3, 4,
                                                                  4, 4, 3, 2, 1, 0, -1, -2, -3, -4};
inline constexpr std::array<std::int16_t, contactRingSize> conCol{0, 1, 2, 3, 4, 4, 4, 3, 2, 1,
                                                                  0, -1, -2, -3, -4, -4, -4, -3, -2, -1};

// An arc position at or past the ring size stands for that position minus
// the ring size, subtracted once.
constexpr int ringIndex(int position, int ringSize)
{
    return position >= ringSize ? position - ringSize : position;
}

} // namespace disctrace
