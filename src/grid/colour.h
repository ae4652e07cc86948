#pragma once
#include <cstdint>

namespace disctrace {

// A 24-bit RGB colour as 0xRRGGBB; two colours are the same only when all
// three components are equal.
using Rgb = std::uint32_t;

constexpr Rgb rgb(int r, int g, int b)
{
    return (Rgb(r) << 16) | (Rgb(g) << 8) | Rgb(b);
}
constexpr int redOf(Rgb c) { return int((c >> 16) & 0xff); }
constexpr int greenOf(Rgb c) { return int((c >> 8) & 0xff); }
constexpr int blueOf(Rgb c) { return int(c & 0xff); }

// The only colours a cell ever holds.
inline constexpr Rgb White = rgb(255, 255, 255);
inline constexpr Rgb Blue = rgb(0, 0, 255);
inline constexpr Rgb Green = rgb(0, 255, 0);
inline constexpr Rgb DarkGreen = rgb(0, 150, 80);

// Never in a cell: the disc's body ring, its contact ring and the save-state
// label.
inline constexpr Rgb Red = rgb(255, 0, 0);
inline constexpr Rgb Orange = rgb(255, 127, 0);
inline constexpr Rgb Yellow = rgb(255, 255, 0);

} // namespace disctrace
