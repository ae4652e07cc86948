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

Disc::Disc(const CellGrid& grid) : grid_(grid)
{
    for (int i = 0; i < contactRingSize; ++i) {
        place(i, designRow + conRow[i], designCol + conCol[i]);
        shapes_[i].border = Yellow;
        shapes_[i].borderWidth = 5;
    }
    for (int i = 0; i < bodyRingSize; ++i) {
        place(firstBodyShape + i, designRow + cirRow[i], designCol + cirCol[i]);
        shapes_[firstBodyShape + i].border = Red;
        shapes_[firstBodyShape + i].borderWidth = 3;
    }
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
        style(firstBodyShape + i, shapes_[firstBodyShape + i].border, 5);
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
    for (int i = 0; i < bodyRingSize; ++i)
        place(firstBodyShape + i, r + cirRow[i], c + cirCol[i]);
    for (int i = 0; i < contactRingSize; ++i)
        place(i, r + conRow[i], c + conCol[i]);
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

void Disc::place(int shape, int row, int col)
{
    // Positions are kept in 32 bits, so a disc far from the image cannot
    // overflow them.
    RingShape& s = shapes_[shape];
    const int left = grid_.gridLeft + grid_.cellSize * col;
    const int top = grid_.gridTop + grid_.cellSize * row;
    if (s.left == left && s.top == top)
        return;
    const int oldLeft = s.left, oldTop = s.top;
    s.left = left;
    s.top = top;
    changed(shape, oldLeft, oldTop);
}

void Disc::style(int shape, Rgb border, int width)
{
    RingShape& s = shapes_[shape];
    if (s.border == border && s.borderWidth == width)
        return;
    s.border = border;
    s.borderWidth = width;
    changed(shape, s.left, s.top);
}

void Disc::setVisible(int shape, bool visible)
{
    RingShape& s = shapes_[shape];
    if (s.visible == visible)
        return;
    s.visible = visible;
    changed(shape, s.left, s.top);
}

void Disc::bringToFront(int shape)
{
    shapes_[shape].stacking = nextStacking_++;
    changed(shape, shapes_[shape].left, shapes_[shape].top);
}

void Disc::changed(int shape, int oldLeft, int oldTop)
{
    if (observer_)
        observer_->ringShapeChanged(shape, oldLeft, oldTop);
}

} // namespace disctrace
