#include "disc/disc.h"

#include "grid/cellgrid.h"

#include <atomic>
#include <cstddef>

namespace disctrace {

namespace {

// Design positions: the rings stand around (row 6, column -4) until the
// first move, while the centre itself still reads (0, 0).
constexpr Cell designCentre{6, -4};

} // namespace

Disc::Disc(int radius) : shape_(&DiscShape::ofRadius(radius)), ringCentre_(designCentre) {}

Offset Disc::ringOffset(int ringCell) const
{
    const int body = ringCell - firstBodyCell();
    return body < 0 ? shape_->contactRing()[std::size_t(ringCell)] : shape_->bodyRing()[std::size_t(body)];
}

bool Disc::isFront(int ringCell, Front front, const Arcs& arcs) const
{
    const int k = ringCell - firstBodyCell();
    if (k < 0 || front == Front::None)
        return false;
    if (front == Front::All)
        return true;
    // The arc's positions past the ring's size stand for the first ones.
    const Arc& arc = arcs.frontBody;
    const int n = shape_->bodyRingSize();
    return (k >= arc.first && k <= arc.last) || (k + n >= arc.first && k + n <= arc.last);
}

RingCell Disc::ringCell(int i) const
{
    return {placeOf(i, ringCentre_), !isShown(i) ? RingLook::Hidden : isFront(i) ? RingLook::FrontArc : RingLook::Rest};
}

std::vector<RingCell> Disc::ringCells() const
{
    std::vector<RingCell> all(static_cast<std::size_t>(ringCellCount()));
    for (int i = 0; i < ringCellCount(); ++i)
        all[std::size_t(i)] = ringCell(i);
    return all;
}

bool Disc::looksLike(const Disc& other) const
{
    // Before the first move the rings stand apart from the centre.
    const bool moved = ringCentre_ == centre_;
    const bool otherMoved = other.ringCentre_ == other.centre_;
    if (!(shape_ == other.shape_ && heading_ == other.heading_ && arcs_ == other.arcs_ && moved == otherMoved
          && bodyShown_ == other.bodyShown_))
        return false;
    if (front_ == other.front_)
        return true;
    for (int i = firstBodyCell(); i < ringCellCount(); ++i)
        if (isFront(i) != other.isFront(i))
            return false;
    return true;
}

void Disc::setUpRings()
{
    const Front oldFront = front_;
    const bool oldShown = bodyShown_;
    front_ = Front::All;
    bodyShown_ = false;
    newLook();
    if (!observer_)
        return;
    // Each ring cell told once, and again for each part of its look that
    // changed: the front, then whether it shows.
    for (int i = 0; i < firstBodyCell(); ++i)
        changed(i);
    for (int i = firstBodyCell(); i < ringCellCount(); ++i) {
        changed(i);
        if (!isFront(i, oldFront, arcs_))
            changed(i);
        if (oldShown)
            changed(i);
    }
}

void Disc::setRadius(int radius)
{
    // Hidden while the old rings still stand, so a view wipes their cells;
    // the new rings' cells are all hidden and need no report.
    hide();
    shape_ = &DiscShape::ofRadius(radius);
    front_ = Front::None;
    arcs_ = {};
    if (const Arcs* arcs = shape_->arcsFacing(heading_.forward))
        arcs_ = *arcs;
    setUpRings();
}

void Disc::setHeading(const Heading& heading)
{
    heading_ = heading;
    newLook();
    const Front oldFront = front_;
    const Arcs oldArcs = arcs_;
    if (const Arcs* arcs = shape_->arcsFacing(heading_.forward))
        arcs_ = *arcs;
    front_ = Front::Arcs;
    if (observer_)
        for (int i = firstBodyCell(); i < ringCellCount(); ++i)
            if (isFront(i, oldFront, oldArcs) != isFront(i))
                changed(i);
}

void Disc::moveTo(Cell centre)
{
    const Cell old = ringCentre_;
    if (ringCentre_ != centre_)
        newLook(); // the first move: the rings leave their design place
    ringCentre_ = centre;
    if (observer_ && old != ringCentre_)
        for (int i = 0; i < ringCellCount(); ++i)
            observer_->ringCellChanged(i, placeOf(i, old));
    centre_ = centre;
}

void Disc::setBodyShown(bool shown)
{
    if (bodyShown_ == shown)
        return;
    bodyShown_ = shown;
    newLook();
    if (observer_)
        for (int i = firstBodyCell(); i < ringCellCount(); ++i)
            changed(i);
}

void Disc::newLook()
{
    // Unique among all discs: a copy keeps its version only while it looks
    // like the disc it came from. Discs on several threads draw from one
    // count, each thread a block at a time, so that a step shares nothing.
    constexpr std::uint64_t block = std::uint64_t(1) << 32;
    static std::atomic<std::uint64_t> blocks{1};
    thread_local std::uint64_t next = 0, end = 0;
    if (next == end) {
        next = blocks.fetch_add(1, std::memory_order_relaxed) * block;
        end = next + block;
    }
    lookVersion_ = next++;
}

void Disc::changed(int ringCell)
{
    newLook();
    if (observer_)
        observer_->ringCellChanged(ringCell, placeOf(ringCell, ringCentre_));
}

} // namespace disctrace
