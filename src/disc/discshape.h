#pragma once
#include "disc/rings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace disctrace {

// Ring positions first..last, where last may pass the ring size (see ringIndex).
struct Arc {
    std::int16_t first = 0;
    std::int16_t last = 0;
    friend bool operator==(const Arc&, const Arc&) = default;
};

// The arcs of one heading: on the body ring the cells painted white under
// the front and the left, on the contact ring the cells tested and painted
// behind, in front, on the left and along the left side.
struct Arcs {
    Arc frontBody;
    Arc leftBody;
    Arc backContact;
    Arc frontContact;
    Arc leftContact;
    Arc sideContact;
    friend bool operator==(const Arcs&, const Arcs&) = default;
};

// The shape of a disc of contact radius R: an octagon of the cells within R
// of the centre along a row and a column and within s = max(R + 1,
// isqrt(2 R^2)) along both together, and the one inside it of R - 1 and
// s - 1. Its rims are the contact ring (4s cells) and the body ring
// (4(s - 1), the centre alone at R = 1), both clockwise on screen from the
// cell straight above the centre. Each of the four headings has its arcs.
//
// A radius outside 1..64 is clamped into it. ofRadius builds each shape
// once and shares it; a disc looks its shape up rather than building it.
class DiscShape {
public:
    static constexpr int minRadius = 1;
    static constexpr int maxRadius = 64;
    static constexpr int defaultRadius = 4;

    // Builds the shape of the radius clamped to minRadius..maxRadius.
    explicit DiscShape(int radius);
    // The same, built once for the program's life.
    static const DiscShape& ofRadius(int radius);

    int radius() const { return radius_; }
    // How far a rim cell reaches along a row and a column together.
    int reach() const { return reach_; }
    const std::vector<Offset>& contactRing() const { return contactRing_; }
    const std::vector<Offset>& bodyRing() const { return bodyRing_; }
    int contactRingSize() const { return int(contactRing_.size()); }
    int bodyRingSize() const { return int(bodyRing_.size()); }
    // The room around the image, in cells on every side, that lets the disc
    // stand anywhere on its edge: twice the contact radius.
    int marginCells() const { return 2 * radius_; }

    // The arcs of a forward direction, recognised testing dCol first; none
    // for a direction that is none of the four.
    const Arcs* arcsFacing(Offset forward) const;

private:
    int radius_;
    int reach_;
    std::vector<Offset> contactRing_;
    std::vector<Offset> bodyRing_;
    std::array<Arcs, 4> arcs_; // north, east, south, west
};

} // namespace disctrace
