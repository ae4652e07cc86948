#pragma once
#include "disc/rings.h"
#include "grid/colour.h"

#include <array>
#include <cstdint>

namespace disctrace {

class CellGrid;
class ModelObserver;

// One square outline of a ring, as the canvas shows it. Position in twips.
struct RingShape {
    int left = 0;
    int top = 0;
    Rgb border = Red;
    int borderWidth = 3;
    bool visible = true;
    int stacking = 0; // larger is drawn later, in front
};

// The arc bounds of the current heading: ring positions First..Last, where
// Last may pass the ring size (see ringIndex).
struct Arcs {
    std::int16_t frontBodyFirst = 0, frontBodyLast = 0;
    std::int16_t leftBodyFirst = 0, leftBodyLast = 0;
    std::int16_t backConFirst = 0, backConLast = 0;
    std::int16_t frontConFirst = 0, frontConLast = 0;
    std::int16_t leftConFirst = 0, leftConLast = 0;
    std::int16_t sideConFirst = 0, sideConLast = 0;
    friend bool operator==(const Arcs&, const Arcs&) = default;
};

// The rolling probe: its centre, heading, arcs and the 36 ring shapes that
// show it. Shapes 0..19 are the contact ring con(i), 20..35 the body ring cir(i).
class Disc {
public:
    static constexpr int shapeCount = contactRingSize + bodyRingSize;
    static constexpr int firstBodyShape = contactRingSize;

    std::int16_t contactRadius = 0;
    std::int16_t centerRow = 0;
    std::int16_t centerCol = 0;
    Dir forwardDir{};
    Dir leftDir{};
    Cell startCenter{};
    Arcs arcs{};

    // The geometry of the grid the shapes are placed over.
    explicit Disc(const CellGrid& grid);

    // Start-up: radius, stacking above the cells, every shape hidden.
    void setUpRings();

    void SetBumpers();
    void MakeLeftTheNewForward();
    void MakeRightTheNewForward();
    void MoveForward();
    void MoveBack();
    void MoveLeft();
    void MoveRight();
    void movecir(std::int16_t r, std::int16_t c);
    void MakeLeftBumperMagenta();
    void MakeFrontBumperRed();
    void circoff();
    void circon();

    RingShape shape(int i) const;
    RingShape con(int i) const { return shape(i); }
    RingShape cir(int i) const { return shape(firstBodyShape + i); }
    std::array<RingShape, shapeCount> shapes() const;

    void setObserver(ModelObserver* o) { observer_ = o; }

private:
    // What a shape looks like; where it stands follows from ringCentre_.
    struct Look {
        Rgb border;
        int borderWidth;
        bool visible = true;
        int stacking = 0;
    };

    int leftOf(int shape, Cell centre) const;
    int topOf(int shape, Cell centre) const;
    void style(int shape, Rgb border, int width);
    void setVisible(int shape, bool visible);
    void bringToFront(int shape);
    void changed(int shape);

    const CellGrid& grid_;
    std::array<Look, shapeCount> looks_;
    // The cell the rings stand around: the design place until the first
    // movecir, the centre afterwards. Moving the rings is then one store.
    Cell ringCentre_;
    int nextStacking_ = 1;
    ModelObserver* observer_ = nullptr;
};

} // namespace disctrace
