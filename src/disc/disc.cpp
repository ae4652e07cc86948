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

Disc::Disc(int radius)
    : shape_(&DiscShape::ofRadius(radius)),
      looks_(std::size_t(shape_->contactRingSize() + shape_->bodyRingSize())),
      ringCentre_(designCentre)
{
}

Offset Disc::ringOffset(int ringCell) const
{
    const int body = ringCell - firstBodyCell();
    return body < 0 ? shape_->contactRing()[std::size_t(ringCell)] : shape_->bodyRing()[std::size_t(body)];
}

RingCell Disc::ringCell(int i) const
{
    const Look& look = looks_[std::size_t(i)];
    return {placeOf(i, ringCentre_), !look.shown ? RingLook::Hidden : look.front ? RingLook::FrontArc : RingLook::Rest};
}

std::vector<RingCell> Disc::ringCells() const
{
    std::vector<RingCell> all(looks_.size());
    for (int i = 0; i < ringCellCount(); ++i)
        all[std::size_t(i)] = ringCell(i);
    return all;
}

bool Disc::looksLike(const Disc& other) const
{
    // Before the first move the rings stand apart from the centre.
    const bool moved = ringCentre_ == centre_;
    const bool otherMoved = other.ringCentre_ == other.centre_;
    return shape_ == other.shape_ && heading_ == other.heading_ && arcs_ == other.arcs_
           && looks_ == other.looks_ && moved == otherMoved;
}

void Disc::setUpRings()
{
    const int body = firstBodyCell();
    for (int i = 0; i < body; ++i) {
        changed(i);
        setShown(i, false);
    }
    for (int i = body; i < ringCellCount(); ++i) {
        changed(i);
        setFront(i, true);
        setShown(i, false);
    }
}

void Disc::setRadius(int radius)
{
    // Hidden while the old rings still stand, so a view wipes their cells;
    // the new rings' cells are all hidden and need no report.
    hide();
    shape_ = &DiscShape::ofRadius(radius);
    looks_.assign(std::size_t(shape_->contactRingSize() + shape_->bodyRingSize()), Look{});
    arcs_ = {};
    if (const Arcs* arcs = shape_->arcsFacing(heading_.forward))
        arcs_ = *arcs;
    setUpRings();
}

void Disc::setHeading(const Heading& heading)
{
    heading_ = heading;
    newLook();
    updateArcs();
}

void Disc::updateArcs()
{
    if (const Arcs* arcs = shape_->arcsFacing(heading_.forward))
        arcs_ = *arcs;
    styleArcs();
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

void Disc::styleArcs()
{
    const int n = shape_->bodyRingSize();
    std::vector<bool> front(std::size_t(n), false);
    for (int i = arcs_.frontBody.first; i <= arcs_.frontBody.last; ++i)
        front[std::size_t(ringIndex(i, n))] = true;
    for (int i = 0; i < n; ++i)
        setFront(firstBodyCell() + i, front[std::size_t(i)]);
}

void Disc::hide()
{
    for (int i = 0; i < ringCellCount(); ++i)
        setShown(i, false);
}

void Disc::show()
{
    for (int i = firstBodyCell(); i < ringCellCount(); ++i)
        setShown(i, true);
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
