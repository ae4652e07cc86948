#pragma once
#include "disc/rings.h"

namespace disctrace {

class CellGrid;
class Disc;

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
    // Some cell of the body ring lies in the image.
    bool bodyOverlapsImage() const;

private:
    // Index of the in-image cell of contact-ring position p, or -1.
    int cellUnder(Cell centre, Offset offset) const;
    int contactCell(int position) const;
    int bodyCell(int position) const;
    // Walks first..last upward, stops at the first edge cell, paints it DarkGreen.
    bool touchFirstEdgeCell(int first, int last);
    void paintSide(int first, int last);
    void paintBodyWhite(int first, int last);

    const Disc& disc_;
    CellGrid& grid_;
};

} // namespace disctrace
