#pragma once
#include "disc/discshape.h"
#include "disc/rings.h"
#include "grid/cellstate.h"
#include "grid/observer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

// How a ring cell shows: on the body ring's front arc, on the rest of the
// body ring, or not at all (the contact ring's cells always).
enum class RingLook : std::uint8_t { Hidden, FrontArc, Rest };

// One cell of a ring: where it stands, and how it shows.
struct RingCell {
    Cell at;
    RingLook look = RingLook::Hidden;
    bool shown() const { return look != RingLook::Hidden; }
    friend bool operator==(const RingCell&, const RingCell&) = default;
};

// What the disc reports to a view, after the change: a ring cell moved or
// changed its look; it stood on oldPlace before. ringCell: the contact
// ring's first, then the body ring's (see Disc).
class DiscObserver {
public:
    virtual ~DiscObserver() = default;
    virtual void ringCellChanged(int /*ringCell*/, Cell /*oldPlace*/) {}
};

// The rolling probe: its shape, centre, heading, arcs and the ring cells
// that show it. Ring cells 0..n-1 are the contact ring's n cells, the body
// ring's follow; a view draws them in this order, each later one in front.
class Disc {
public:
    // A radius outside 1..64 is clamped into it, as DiscShape does.
    explicit Disc(int radius = DiscShape::defaultRadius);

    // Start-up: the body ring's look, every ring cell hidden.
    void setUpRings();
    // Takes the shape of another radius and the arcs of the heading in it
    // (0..0 for a heading that is none of the four); every ring cell is
    // hidden first and then given the look of start-up.
    void setRadius(int radius);

    const DiscShape& shape() const { return *shape_; }
    int radius() const { return shape_->radius(); }
    int contactRadius() const { return radius(); }
    // The room around the image the disc needs, in cells on every side.
    int marginCells() const { return shape_->marginCells(); }
    int ringCellCount() const { return shape_->contactRingSize() + shape_->bodyRingSize(); }
    int firstBodyCell() const { return shape_->contactRingSize(); }
    Cell centre() const { return centre_; }
    const Heading& heading() const { return heading_; }
    const Arcs& arcs() const { return arcs_; }

    // Takes the heading, its arcs and their look. A heading that is none of
    // the four keeps the arcs there were.
    void setHeading(const Heading& heading);
    void turnLeft() { setHeading(heading_.turnedLeft()); }
    void turnRight() { setHeading(heading_.turnedRight()); }
    void stepForward() { moveTo(centre_ + heading_.forward); }
    void stepBack() { moveTo(centre_ + heading_.forward.reversed()); }
    void stepLeft() { moveTo(centre_ + heading_.left); }
    void stepRight() { moveTo(centre_ + heading_.left.reversed()); }
    void moveTo(Cell centre);
    // Shows the body ring; the contact ring is positioned on every move but
    // never shown.
    void show() { setBodyShown(true); }
    void hide() { setBodyShown(false); }

    RingCell ringCell(int i) const;
    RingCell contactCell(int i) const { return ringCell(i); }
    RingCell bodyCell(int i) const { return ringCell(firstBodyCell() + i); }
    std::vector<RingCell> ringCells() const;

    // Whether the rings look alike wherever they stand: radius, heading,
    // arcs, and each ring cell's look.
    bool looksLike(const Disc& other) const;
    // Changes whenever the look may have changed; equal versions of one
    // disc look alike.
    std::uint64_t lookVersion() const { return lookVersion_; }
    // The bytes the disc holds beyond its own size: none, for its looks
    // follow from its arcs.
    std::size_t heapBytes() const { return 0; }

    // A copy of the disc reports to no observer; an assignment keeps this
    // disc's.
    void setObserver(DiscObserver* o) { observer_.set(o); }

private:
    // Which body ring cells are on the front arc: none (a new disc), all of
    // them (start-up), or those of the arcs' frontBody. A turn is then one
    // store, however large the ring.
    enum class Front : std::uint8_t { None, All, Arcs };

    Offset ringOffset(int ringCell) const;
    Cell placeOf(int ringCell, Cell centre) const { return centre + ringOffset(ringCell); }
    bool isFront(int ringCell) const { return isFront(ringCell, front_, arcs_); }
    bool isFront(int ringCell, Front front, const Arcs& arcs) const;
    bool isShown(int ringCell) const { return bodyShown_ && ringCell >= firstBodyCell(); }
    void setBodyShown(bool shown);
    void changed(int ringCell);
    void newLook();

    const DiscShape* shape_;
    Cell centre_{};
    Heading heading_{};
    Arcs arcs_{};
    Front front_ = Front::None;
    bool bodyShown_ = false; // the contact ring's cells are never shown
    // The cell the rings stand around: the design place until the first
    // move, the centre afterwards. Moving the rings is then one store.
    Cell ringCentre_;
    std::uint64_t lookVersion_ = 1;
    ObserverSlot<DiscObserver> observer_;
};

} // namespace disctrace
