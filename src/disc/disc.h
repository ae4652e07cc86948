#pragma once
#include "disc/rings.h"
#include "grid/cellstate.h"
#include "grid/observer.h"

#include <array>
#include <cstdint>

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
// changed its look; it stood on oldPlace before. ringCell: 0..19 the
// contact ring's, 20..35 the body ring's.
class DiscObserver {
public:
    virtual ~DiscObserver() = default;
    virtual void ringCellChanged(int /*ringCell*/, Cell /*oldPlace*/) {}
};

// Ring positions first..last, where last may pass the ring size (see ringIndex).
struct Arc {
    std::int16_t first = 0;
    std::int16_t last = 0;
    friend bool operator==(const Arc&, const Arc&) = default;
};

// The arcs of the current heading: on the body ring the cells painted white
// under the front and the left, on the contact ring the cells tested and
// painted behind, in front, on the left and along the left side.
struct Arcs {
    Arc frontBody;
    Arc leftBody;
    Arc backContact;
    Arc frontContact;
    Arc leftContact;
    Arc sideContact;
    friend bool operator==(const Arcs&, const Arcs&) = default;
};

// The rolling probe: its centre, heading, arcs and the 36 ring cells that
// show it. Ring cells 0..19 are the contact ring, 20..35 the body ring; a
// view draws them in this order, each later one in front.
class Disc {
public:
    static constexpr int ringCellCount = contactRingSize + bodyRingSize;
    static constexpr int firstBodyCell = contactRingSize;

    Disc();

    // Start-up: radius, the body ring's look, every ring cell hidden.
    void setUpRings();

    int contactRadius() const { return contactRadius_; }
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
    void show();
    void hide();

    RingCell ringCell(int i) const;
    RingCell contactCell(int i) const { return ringCell(i); }
    RingCell bodyCell(int i) const { return ringCell(firstBodyCell + i); }
    std::array<RingCell, ringCellCount> ringCells() const;

    // Whether the rings look alike wherever they stand: radius, heading,
    // arcs, and each ring cell's look.
    bool looksLike(const Disc& other) const;
    // Changes whenever the look may have changed; equal versions of one
    // disc look alike.
    std::uint64_t lookVersion() const { return lookVersion_; }

    // A copy of the disc reports to no observer; an assignment keeps this
    // disc's.
    void setObserver(DiscObserver* o) { observer_.set(o); }

private:
    // What a ring cell looks like; where it stands follows from ringCentre_.
    // Only the body ring's cells are ever shown or on the front arc.
    struct Look {
        bool front = false;
        bool shown = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    void updateArcs();
    // The body ring's front arc marked, the rest not.
    void styleArcs();
    static Cell placeOf(int ringCell, Cell centre);
    void setFront(int ringCell, bool front);
    void setShown(int ringCell, bool shown);
    void changed(int ringCell);
    void newLook();

    std::int16_t contactRadius_ = 0;
    Cell centre_{};
    Heading heading_{};
    Arcs arcs_{};
    std::array<Look, ringCellCount> looks_{};
    // The cell the rings stand around: the design place until the first
    // move, the centre afterwards. Moving the rings is then one store.
    Cell ringCentre_;
    std::uint64_t lookVersion_ = 1;
    ObserverSlot<DiscObserver> observer_;
};

} // namespace disctrace
