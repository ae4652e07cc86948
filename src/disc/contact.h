#pragma once

namespace disctrace {

class CellGrid;
class Disc;

// The disc's senses and brush: tests and paints the cells under its arcs at
// its current centre and heading. Ring cells outside the image are skipped.
class ContactSensor {
public:
    ContactSensor(const Disc& disc, CellGrid& grid) : disc_(disc), grid_(grid) {}

    bool HitFrontBumper();
    bool NoLeftBumperContact();
    bool BackBumperContact();
    void PaintAheadOfForwardBumperGreen();
    void PaintGreenOutsideLeftBumper();
    void PaintGreenOutsideLeftSide();
    void PaintUnderFrontBumperWhite();
    void PaintUnderLeftBumperWhite();
    bool IsCircleInsideImage() const;

private:
    // Index of the in-image cell of contact-ring position p, or -1.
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
