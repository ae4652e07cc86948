#include "disc/disc.h"

#include "grid/cellgrid.h"

#include <cstddef>
#include <optional>

namespace disctrace {

namespace {

// Design positions: the rings stand around (row 6, column -4) until the
// first move, while the centre itself still reads (0, 0).
constexpr Cell designCentre{6, -4};

struct HeadingArcs {
    Offset forward;
    Arcs arcs;
};

constexpr std::array<HeadingArcs, 4> arcTable{{
    {North, {.frontBody = {13, 19}, .leftBody = {9, 15}, .backContact = {7, 9},
             .frontContact = {17, 23}, .leftContact = {12, 18}, .sideContact = {14, 16}}},
    {East, {.frontBody = {1, 7}, .leftBody = {13, 19}, .backContact = {11, 13},
            .frontContact = {2, 8}, .leftContact = {17, 23}, .sideContact = {19, 21}}},
    {South, {.frontBody = {5, 11}, .leftBody = {1, 7}, .backContact = {15, 17},
             .frontContact = {7, 13}, .leftContact = {2, 8}, .sideContact = {4, 6}}},
    {West, {.frontBody = {9, 15}, .leftBody = {5, 11}, .backContact = {3, 5},
            .frontContact = {12, 18}, .leftContact = {7, 13}, .sideContact = {9, 11}}},
}};

// The row of the table for a forward direction, recognised testing dCol
// first; none for anything that is not one of the four.
constexpr std::optional<std::size_t> arcRow(Offset d)
{
    if (d.dCol == 0) {
        if (d.dRow == 1)
            return 2;
        if (d.dRow == -1)
            return 0;
    } else {
        if (d.dCol == 1)
            return 1;
        if (d.dCol == -1)
            return 3;
    }
    return std::nullopt;
}
static_assert(arcTable[*arcRow(North)].forward == North && arcTable[*arcRow(East)].forward == East
              && arcTable[*arcRow(South)].forward == South && arcTable[*arcRow(West)].forward == West);

Offset ringOffset(int ringCell)
{
    return ringCell < Disc::firstBodyCell ? contactRing[std::size_t(ringCell)]
                                          : bodyRing[std::size_t(ringCell - Disc::firstBodyCell)];
}

} // namespace

Disc::Disc() : ringCentre_(designCentre) {}

Cell Disc::placeOf(int ringCell, Cell centre) { return centre + ringOffset(ringCell); }

RingCell Disc::ringCell(int i) const
{
    const Look& look = looks_[std::size_t(i)];
    return {placeOf(i, ringCentre_), !look.shown ? RingLook::Hidden : look.front ? RingLook::FrontArc : RingLook::Rest};
}

std::array<RingCell, Disc::ringCellCount> Disc::ringCells() const
{
    std::array<RingCell, ringCellCount> all;
    for (int i = 0; i < ringCellCount; ++i)
        all[std::size_t(i)] = ringCell(i);
    return all;
}

bool Disc::looksLike(const Disc& other) const
{
    // Before the first move the rings stand apart from the centre.
    const bool moved = ringCentre_ == centre_;
    const bool otherMoved = other.ringCentre_ == other.centre_;
    return contactRadius_ == other.contactRadius_ && heading_ == other.heading_ && arcs_ == other.arcs_
           && looks_ == other.looks_ && moved == otherMoved;
}

void Disc::setUpRings()
{
    contactRadius_ = contactRingRadius;
    for (int i = 0; i < contactRingSize; ++i) {
        changed(i);
        setShown(i, false);
    }
    for (int i = 0; i < bodyRingSize; ++i) {
        changed(firstBodyCell + i);
        setFront(firstBodyCell + i, true);
        setShown(firstBodyCell + i, false);
    }
}

void Disc::setHeading(const Heading& heading)
{
    heading_ = heading;
    newLook();
    updateArcs();
}

void Disc::updateArcs()
{
    if (const std::optional<std::size_t> row = arcRow(heading_.forward))
        arcs_ = arcTable[*row].arcs;
    styleArcs();
}

void Disc::moveTo(Cell centre)
{
    const Cell old = ringCentre_;
    if (ringCentre_ != centre_)
        newLook(); // the first move: the rings leave their design place
    ringCentre_ = centre;
    if (observer_ && old != ringCentre_)
        for (int i = 0; i < ringCellCount; ++i)
            observer_->ringCellChanged(i, placeOf(i, old));
    centre_ = centre;
}

void Disc::styleArcs()
{
    std::array<bool, bodyRingSize> front{};
    for (int i = arcs_.frontBody.first; i <= arcs_.frontBody.last; ++i)
        front[std::size_t(ringIndex(i, bodyRingSize))] = true;
    for (int i = 0; i < bodyRingSize; ++i)
        setFront(firstBodyCell + i, front[std::size_t(i)]);
}

void Disc::hide()
{
    for (int i = 0; i < ringCellCount; ++i)
        setShown(i, false);
}

void Disc::show()
{
    for (int i = 0; i < bodyRingSize; ++i)
        setShown(firstBodyCell + i, true);
}

void Disc::setFront(int ringCell, bool front)
{
    Look& look = looks_[std::size_t(ringCell)];
    if (look.front == front)
        return;
    look.front = front;
    changed(ringCell);
}

void Disc::setShown(int ringCell, bool shown)
{
    Look& look = looks_[std::size_t(ringCell)];
    if (look.shown == shown)
        return;
    look.shown = shown;
    changed(ringCell);
}

void Disc::newLook()
{
    // Unique among all discs: a copy keeps its version only while it looks
    // like the disc it came from.
    static std::uint64_t versions = 1;
    lookVersion_ = ++versions;
}

void Disc::changed(int ringCell)
{
    newLook();
    if (observer_)
        observer_->ringCellChanged(ringCell, placeOf(ringCell, ringCentre_));
}

} // namespace disctrace
