#pragma once
#include "disc/rings.h"
#include "grid/colour.h"

#include <array>
#include <cstdint>

namespace disctrace {

// One square outline of a ring, as the canvas shows it. Position in twips.
struct RingShape {
    int left = 0;
    int top = 0;
    Rgb border = Red;
    int borderWidth = 3;
    bool visible = true;
    int stacking = 0; // larger is drawn later, in front
};

// What the disc reports to a view, after the change: a ring shape moved or
// changed its look. shape: 0..19 the contact ring's, 20..35 the body ring's.
class DiscObserver {
public:
    virtual ~DiscObserver() = default;
    virtual void ringShapeChanged(int /*shape*/, int /*oldLeft*/, int /*oldTop*/) {}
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

// The rolling probe: its centre, heading, arcs and the 36 ring shapes that
// show it. Shapes 0..19 are the contact ring, 20..35 the body ring.
class Disc {
public:
    static constexpr int shapeCount = contactRingSize + bodyRingSize;
    static constexpr int firstBodyShape = contactRingSize;

    Disc();

    // Start-up: radius, stacking above the cells, every shape hidden.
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

    RingShape shape(int i) const;
    RingShape contactShape(int i) const { return shape(i); }
    RingShape bodyShape(int i) const { return shape(firstBodyShape + i); }
    std::array<RingShape, shapeCount> shapes() const;

    // Whether the rings look alike wherever they stand: radius, heading,
    // arcs, and each shape's colour, width, visibility and stacking.
    bool looksLike(const Disc& other) const;
    // Changes whenever the look may have changed; equal versions of one
    // disc look alike.
    std::uint64_t lookVersion() const { return lookVersion_; }

    // Where the shapes stand in twips follows the grid's cell size and
    // margin; 360 twips a cell and 2880 above and left of the image until set.
    void setGeometry(int cellSize, int gridLeft, int gridTop);
    int cellSize() const { return cellSize_; }
    int gridLeft() const { return gridLeft_; }
    int gridTop() const { return gridTop_; }

    void setObserver(DiscObserver* o) { observer_ = o; }

private:
    // What a shape looks like; where it stands follows from ringCentre_.
    struct Look {
        Rgb border;
        int borderWidth;
        bool visible = true;
        int stacking = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };

    void updateArcs();
    // The body ring orange, its front arc red and thick.
    void styleArcs();
    int leftOf(int shape, Cell centre) const;
    int topOf(int shape, Cell centre) const;
    void style(int shape, Rgb border, int width);
    void setVisible(int shape, bool visible);
    void bringToFront(int shape);
    void changed(int shape);
    void newLook();

    std::int16_t contactRadius_ = 0;
    Cell centre_{};
    Heading heading_{};
    Arcs arcs_{};
    std::array<Look, shapeCount> looks_;
    // The cell the rings stand around: the design place until the first
    // move, the centre afterwards. Moving the rings is then one store.
    Cell ringCentre_;
    int nextStacking_ = 1;
    int cellSize_ = 360;
    int gridLeft_ = 2880;
    int gridTop_ = 2880;
    std::uint64_t lookVersion_ = 1;
    DiscObserver* observer_ = nullptr;
};

} // namespace disctrace
