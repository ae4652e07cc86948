#include "disc/disc.h"

#include "grid/cellgrid.h"
#include "grid/observer.h"

namespace disctrace {

namespace {

// Design positions: the rings stand around (row 6, column -4) until the
// first movecir, while the centre itself still reads (0, 0).
constexpr int designRow = 6;
constexpr int designCol = -4;

struct BumperRow {
    Dir heading;
    Arcs arcs;
};

constexpr std::array<BumperRow, 4> bumperTable{{
    {North, {13, 19, 9, 15, 7, 9, 17, 23, 12, 18, 14, 16}},
    {East, {1, 7, 13, 19, 11, 13, 2, 8, 17, 23, 19, 21}},
    {South, {5, 11, 1, 7, 15, 17, 7, 13, 2, 8, 4, 6}},
    {West, {9, 15, 5, 11, 3, 5, 12, 18, 7, 13, 9, 11}},
}};

// Recognises a heading testing dCol first; -1 for anything else.
int headingRow(Dir d)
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
    return -1;
}

Dir turnedLeft(Dir d) { return {std::int16_t(-d.dCol), d.dRow}; }
Dir turnedRight(Dir d) { return {d.dCol, std::int16_t(-d.dRow)}; }

} // namespace

Disc::Disc(const CellGrid& grid) : grid_(grid), ringCentre_{designRow, designCol}
{
    for (int i = 0; i < contactRingSize; ++i)
        looks_[i] = {Yellow, 5};
    for (int i = 0; i < bodyRingSize; ++i)
        looks_[firstBodyShape + i] = {Red, 3};
}

int Disc::leftOf(int shape, Cell centre) const
{
    const int col = shape < firstBodyShape ? conCol[shape] : cirCol[shape - firstBodyShape];
    // 32 bits: a disc far from the image cannot overflow its place.
    return grid_.gridLeft + grid_.cellSize * (centre.col + col);
}

int Disc::topOf(int shape, Cell centre) const
{
    const int row = shape < firstBodyShape ? conRow[shape] : cirRow[shape - firstBodyShape];
    return grid_.gridTop + grid_.cellSize * (centre.row + row);
}

RingShape Disc::shape(int i) const
{
    const Look& look = looks_[i];
    return {leftOf(i, ringCentre_), topOf(i, ringCentre_), look.border, look.borderWidth, look.visible, look.stacking};
}

std::array<RingShape, Disc::shapeCount> Disc::shapes() const
{
    std::array<RingShape, shapeCount> all;
    for (int i = 0; i < shapeCount; ++i)
        all[i] = shape(i);
    return all;
}

void Disc::setUpRings()
{
    contactRadius = 4;
    for (int i = 0; i < contactRingSize; ++i) {
        bringToFront(i);
        setVisible(i, false);
    }
    for (int i = 0; i < bodyRingSize; ++i) {
        bringToFront(firstBodyShape + i);
        style(firstBodyShape + i, looks_[firstBodyShape + i].border, 5);
        setVisible(firstBodyShape + i, false);
    }
}

void Disc::SetBumpers()
{
    const int row = headingRow(forwardDir);
    if (row >= 0)
        arcs = bumperTable[row].arcs;
    MakeLeftBumperMagenta();
    MakeFrontBumperRed();
}

void Disc::MakeLeftTheNewForward()
{
    leftDir = turnedLeft(leftDir);
    forwardDir = turnedLeft(forwardDir);
    SetBumpers();
}

void Disc::MakeRightTheNewForward()
{
    leftDir = turnedRight(leftDir);
    forwardDir = turnedRight(forwardDir);
    SetBumpers();
}

void Disc::MoveForward()
{
    movecir(std::int16_t(centerRow + forwardDir.dRow), std::int16_t(centerCol + forwardDir.dCol));
}

void Disc::MoveBack()
{
    movecir(std::int16_t(centerRow - forwardDir.dRow), std::int16_t(centerCol - forwardDir.dCol));
}

void Disc::MoveLeft()
{
    movecir(std::int16_t(centerRow + leftDir.dRow), std::int16_t(centerCol + leftDir.dCol));
}

void Disc::MoveRight()
{
    movecir(std::int16_t(centerRow - leftDir.dRow), std::int16_t(centerCol - leftDir.dCol));
}

void Disc::movecir(std::int16_t r, std::int16_t c)
{
    const Cell old = ringCentre_;
    ringCentre_ = {r, c};
    if (observer_ && old != ringCentre_)
        for (int i = 0; i < shapeCount; ++i)
            observer_->ringShapeChanged(i, leftOf(i, old), topOf(i, old));
    centerCol = c;
    centerRow = r;
}

void Disc::MakeLeftBumperMagenta()
{
    // Despite its name this gives the whole body ring its orange base look.
    for (int i = 0; i < bodyRingSize; ++i)
        style(firstBodyShape + i, Orange, 3);
}

void Disc::MakeFrontBumperRed()
{
    for (int i = arcs.frontBodyFirst; i <= arcs.frontBodyLast; ++i)
        style(firstBodyShape + ringIndex(i, bodyRingSize), Red, 5);
}

void Disc::circoff()
{
    for (int i = 0; i < contactRingSize; ++i)
        setVisible(i, false);
    for (int i = 0; i < bodyRingSize; ++i)
        setVisible(firstBodyShape + i, false);
}

void Disc::circon()
{
    // The contact ring is positioned on every move but never shown.
    for (int i = 0; i < bodyRingSize; ++i)
        setVisible(firstBodyShape + i, true);
}

void Disc::style(int shape, Rgb border, int width)
{
    Look& look = looks_[shape];
    if (look.border == border && look.borderWidth == width)
        return;
    look.border = border;
    look.borderWidth = width;
    changed(shape);
}

void Disc::setVisible(int shape, bool visible)
{
    Look& look = looks_[shape];
    if (look.visible == visible)
        return;
    look.visible = visible;
    changed(shape);
}

void Disc::bringToFront(int shape)
{
    looks_[shape].stacking = nextStacking_++;
    changed(shape);
}

void Disc::changed(int shape)
{
    if (observer_)
        observer_->ringShapeChanged(shape, leftOf(shape, ringCentre_), topOf(shape, ringCentre_));
}

} // namespace disctrace
