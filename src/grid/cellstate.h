#pragma once
#include <cstdint>

namespace disctrace {

// What a cell holds: white (the paper, stored as 0), blue (drawn, or the
// traced contour), green (the path) or DarkGreen (the path's contour
// cells). How each shows is the window's business.
enum CellState : std::uint8_t { White = 0, Blue = 1, Green = 2, DarkGreen = 3 };
// The edge cells, blue and DarkGreen, are the odd states: one bit tells them.
static_assert((Blue & 1) == 1 && (DarkGreen & 1) == 1 && (White & 1) == 0 && (Green & 1) == 0);

} // namespace disctrace
