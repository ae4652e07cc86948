#include "disc/contact.h"

#include "disc/disc.h"
#include "grid/cellgrid.h"

namespace disctrace {

inline int ContactSensor::contactCell(int position) const
{
    const int k = ringIndex(position, contactRingSize);
    const int row = disc_.centerRow + conRow[k];
    const int col = disc_.centerCol + conCol[k];
    return CellGrid::inGrid(row, col) ? grid_.pi(std::int16_t(row), std::int16_t(col)) : -1;
}

inline int ContactSensor::bodyCell(int position) const
{
    const int k = ringIndex(position, bodyRingSize);
    const int row = disc_.centerRow + cirRow[k];
    const int col = disc_.centerCol + cirCol[k];
    return CellGrid::inGrid(row, col) ? grid_.pi(std::int16_t(row), std::int16_t(col)) : -1;
}

bool ContactSensor::touchFirstEdgeCell(int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const int cell = contactCell(p);
        if (cell >= 0 && grid_.isEdgeCell(cell)) {
            grid_.setColour(cell, DarkGreen);
            return true;
        }
    }
    return false;
}

bool ContactSensor::HitFrontBumper()
{
    return touchFirstEdgeCell(disc_.arcs.frontConFirst, disc_.arcs.frontConLast);
}

bool ContactSensor::NoLeftBumperContact()
{
    return !touchFirstEdgeCell(disc_.arcs.leftConFirst, disc_.arcs.leftConLast);
}

bool ContactSensor::BackBumperContact()
{
    // Same sense as NoLeftBumperContact: true when nothing is touched.
    return !touchFirstEdgeCell(disc_.arcs.backConFirst, disc_.arcs.backConLast);
}

void ContactSensor::PaintAheadOfForwardBumperGreen()
{
    for (int p = disc_.arcs.frontConFirst; p <= disc_.arcs.frontConLast; ++p) {
        const int cell = contactCell(p);
        if (cell >= 0 && !grid_.isEdgeCell(cell))
            grid_.setColour(cell, Green);
    }
}

void ContactSensor::paintSide(int first, int last)
{
    // The cell just behind the side arc decides, once and before any
    // painting, whether green may continue past an edge cell.
    int referencePosition = disc_.arcs.sideConFirst - 1;
    if (referencePosition < 0)
        referencePosition += contactRingSize;
    const int referenceCell = contactCell(referencePosition);
    const bool referenceSet = referenceCell >= 0 && grid_.colour(referenceCell) != White;

    bool edgeMet = false;
    for (int p = last; p >= first; --p) {
        const int cell = contactCell(p);
        if (cell < 0)
            continue;
        if (grid_.isEdgeCell(cell)) {
            grid_.setColour(cell, DarkGreen);
            edgeMet = true;
        } else if (!edgeMet || (referenceSet && p > referencePosition)) {
            grid_.setColour(cell, Green);
        }
    }
}

void ContactSensor::PaintGreenOutsideLeftBumper()
{
    paintSide(disc_.arcs.leftConFirst, disc_.arcs.leftConLast);
}

void ContactSensor::PaintGreenOutsideLeftSide()
{
    paintSide(disc_.arcs.sideConFirst, disc_.arcs.sideConLast);
}

void ContactSensor::paintBodyWhite(int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const int cell = bodyCell(p);
        if (cell >= 0)
            grid_.setColour(cell, White);
    }
}

void ContactSensor::PaintUnderFrontBumperWhite()
{
    paintBodyWhite(disc_.arcs.frontBodyFirst, disc_.arcs.frontBodyLast);
}

void ContactSensor::PaintUnderLeftBumperWhite()
{
    paintBodyWhite(disc_.arcs.leftBodyFirst, disc_.arcs.leftBodyLast);
}

bool ContactSensor::IsCircleInsideImage() const
{
    for (int k = 0; k < bodyRingSize; ++k)
        if (bodyCell(k) >= 0)
            return true;
    return false;
}

} // namespace disctrace
