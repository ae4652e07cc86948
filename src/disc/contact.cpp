#include "disc/contact.h"

#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <vector>

namespace disctrace {

inline int ContactSensor::cellUnder(Cell centre, Offset offset) const
{
    const int row = centre.row + offset.dRow;
    const int col = centre.col + offset.dCol;
    return grid_.inGrid(row, col) ? row * grid_.width() + col : -1;
}

inline int ContactSensor::contactCell(int position) const
{
    const std::vector<Offset>& ring = disc_.shape().contactRing();
    return cellUnder(disc_.centre(), ring[std::size_t(ringIndex(position, int(ring.size())))]);
}

inline int ContactSensor::bodyCell(int position) const
{
    const std::vector<Offset>& ring = disc_.shape().bodyRing();
    return cellUnder(disc_.centre(), ring[std::size_t(ringIndex(position, int(ring.size())))]);
}

bool ContactSensor::touchFirstEdgeCell(int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const int cell = contactCell(p);
        if (cell >= 0 && grid_.isEdgeCell(cell)) {
            grid_.setState(cell, DarkGreen);
            return true;
        }
    }
    return false;
}

bool ContactSensor::frontTouches()
{
    const Arc& arc = disc_.arcs().frontContact;
    return touchFirstEdgeCell(arc.first, arc.last);
}

bool ContactSensor::leftIsClear()
{
    const Arc& arc = disc_.arcs().leftContact;
    return !touchFirstEdgeCell(arc.first, arc.last);
}

bool ContactSensor::backTouches()
{
    const Arc& arc = disc_.arcs().backContact;
    return touchFirstEdgeCell(arc.first, arc.last);
}

void ContactSensor::paintFrontGreen()
{
    const Arc& arc = disc_.arcs().frontContact;
    for (int p = arc.first; p <= arc.last; ++p) {
        const int cell = contactCell(p);
        if (cell >= 0 && !grid_.isEdgeCell(cell))
            grid_.setState(cell, Green);
    }
}

void ContactSensor::paintSide(int first, int last)
{
    // The cell just behind the side arc decides, once and before any
    // painting, whether green may continue past an edge cell.
    int referencePosition = disc_.arcs().sideContact.first - 1;
    if (referencePosition < 0)
        referencePosition += disc_.shape().contactRingSize();
    const int referenceCell = contactCell(referencePosition);
    const bool referenceSet = referenceCell >= 0 && grid_.state(referenceCell) != White;

    bool edgeMet = false;
    for (int p = last; p >= first; --p) {
        const int cell = contactCell(p);
        if (cell < 0)
            continue;
        if (grid_.isEdgeCell(cell)) {
            grid_.setState(cell, DarkGreen);
            edgeMet = true;
        } else if (!edgeMet || (referenceSet && p > referencePosition)) {
            grid_.setState(cell, Green);
        }
    }
}

void ContactSensor::paintLeftGreen()
{
    paintSide(disc_.arcs().leftContact.first, disc_.arcs().leftContact.last);
}

void ContactSensor::paintSideGreen()
{
    paintSide(disc_.arcs().sideContact.first, disc_.arcs().sideContact.last);
}

void ContactSensor::paintBodyWhite(int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const int cell = bodyCell(p);
        if (cell >= 0)
            grid_.setState(cell, White);
    }
}

void ContactSensor::whitenUnderFront()
{
    paintBodyWhite(disc_.arcs().frontBody.first, disc_.arcs().frontBody.last);
}

void ContactSensor::whitenUnderLeft()
{
    paintBodyWhite(disc_.arcs().leftBody.first, disc_.arcs().leftBody.last);
}

bool ContactSensor::bodyOverlapsImage() const
{
    for (int k = 0, n = disc_.shape().bodyRingSize(); k < n; ++k)
        if (bodyCell(k) >= 0)
            return true;
    return false;
}

} // namespace disctrace
