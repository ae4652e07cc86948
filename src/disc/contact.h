#pragma once
#include "disc/discshape.h"
#include "disc/rings.h"

#include <cstddef>
#include <vector>

namespace disctrace {

class CellGrid;
class Disc;
class DiscShape;

// The disc's senses and brush: tests and paints the cells under its arcs at
// its current centre and heading. Ring cells outside the image are skipped.
class ContactSensor {
public:
    ContactSensor(const Disc& disc, CellGrid& grid) : disc_(disc), grid_(grid) {}

    // Whether an edge cell lies under the arc; the first one met, walking
    // the arc, is painted DarkGreen, so a touch always leaves its mark.
    bool frontTouches();
    bool backTouches();
    // No edge cell under the left arc (none is painted then).
    bool leftIsClear();

    // Green on the cells under the front arc that are no edge cells.
    void paintFrontGreen();
    // Green outside the path along the left arc, and along the left side.
    void paintLeftGreen();
    void paintSideGreen();
    // White under the body ring's front arc, and under its left arc.
    void whitenUnderFront();
    void whitenUnderLeft();
    // The same in the run's orders, each with the rings set up once: the
    // front and then the side green; white under the front and then the
    // left green; white under the left and then the left green.
    void paintFrontAndSideGreen();
    void whitenFrontThenPaintLeftGreen();
    void whitenLeftThenPaintLeftGreen();
    // Some cell of the body ring lies in the image.
    bool bodyOverlapsImage() const;

private:
    // The rings of one shape as offsets between cell indices in a grid of
    // one width, each ring twice round so that an arc's positions index it
    // with no wrap.
    struct RingOffsets {
        const DiscShape* shape = nullptr;
        int width = 0;
        std::vector<std::ptrdiff_t> contact;
        std::vector<std::ptrdiff_t> body;
    };
    // Finds the cells of ring positions: where the whole contact ring (and
    // so the body ring inside it) lies in the image, as the centre's index
    // plus an offset; elsewhere each one by its place, none outside.
    struct InsideRings;
    struct QuietRings;
    struct ClippedRings;
    template <class Act>
    auto withRings(Act act);

    template <class Rings>
    bool touchFirstEdgeCell(Rings rings, int first, int last);
    template <class Rings>
    void paintSide(Rings rings, int first, int last);
    template <class Rings>
    void paintBodyWhite(Rings rings, int first, int last);
    template <class Rings>
    void paintFront(Rings rings);
    // One arc's test or painting, for the calls above that name the arc.
    bool touches(const Arc& arc);
    void paintSideArc(const Arc& arc);
    void whitenBodyArc(const Arc& arc);
    void whitenThenPaintLeftGreen(const Arc& body);

    // Where the rings stand: the disc's centre, shape and grid they were
    // placed for, and whether the whole contact ring lies in the image
    // there, the centre's cell then. Placed again only when one of the
    // first three changed, for the calls at one place are most of a run.
    struct Placement {
        Cell centre;
        const DiscShape* shape = nullptr;
        GridSize size{0, 0};
        int centreCell = -1; // -1: some ring cell may lie outside
        int top = 0, bottom = 0, left = 0, right = 0; // the square the rings reach
    };
    void place();
    [[gnu::cold]] void setOffsets(const DiscShape& shape, int width);

    const Disc& disc_;
    CellGrid& grid_;
    RingOffsets offsets_;
    Placement placed_;
};

} // namespace disctrace
