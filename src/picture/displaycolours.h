#pragma once
#include "disc/disc.h"
#include "grid/cellstate.h"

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

// The colours the cells show, one for each state.
inline constexpr Rgb WhiteColour = rgb(255, 255, 255);
inline constexpr Rgb BlueColour = rgb(0, 0, 255);
inline constexpr Rgb GreenColour = rgb(0, 255, 0);
inline constexpr Rgb DarkGreenColour = rgb(0, 150, 80);

constexpr Rgb cellColour(CellState state)
{
    switch (state) {
    case Blue:
        return BlueColour;
    case Green:
        return GreenColour;
    case DarkGreen:
        return DarkGreenColour;
    case White:
        break;
    }
    return WhiteColour;
}

// Never a cell's: the body ring's front arc and the unsaved label (red),
// the rest of the body ring (orange).
inline constexpr Rgb Red = rgb(255, 0, 0);
inline constexpr Rgb Orange = rgb(255, 127, 0);
// The track of the disc's centre in a contour picture.
inline constexpr Rgb TrackColour = rgb(255, 0, 255);

// How a shown ring cell is outlined: its colour, and its border's width in
// pixels of a 24-pixel cell.
struct RingOutline {
    Rgb colour;
    int borderWidth;
    friend bool operator==(const RingOutline&, const RingOutline&) = default;
};

constexpr RingOutline ringOutline(RingLook look)
{
    return look == RingLook::FrontArc ? RingOutline{Red, 5} : RingOutline{Orange, 3};
}

} // namespace disctrace
