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

Offset shapeOffset(int shape)
{
    return shape < Disc::firstBodyShape ? contactRing[std::size_t(shape)]
                                        : bodyRing[std::size_t(shape - Disc::firstBodyShape)];
}

} // namespace

Disc::Disc() : ringCentre_(designCentre)
{
    for (int i = 0; i < contactRingSize; ++i)
        looks_[i] = {Yellow, 5};
    for (int i = 0; i < bodyRingSize; ++i)
        looks_[firstBodyShape + i] = {Red, 3};
}

int Disc::leftOf(int shape, Cell centre) const
{
    // 32 bits: a disc far from the image cannot overflow its place.
    return gridLeft_ + cellSize_ * (centre.col + shapeOffset(shape).dCol);
}

int Disc::topOf(int shape, Cell centre) const
{
    return gridTop_ + cellSize_ * (centre.row + shapeOffset(shape).dRow);
}

void Disc::setGeometry(int cellSize, int gridLeft, int gridTop)
{
    cellSize_ = cellSize;
    gridLeft_ = gridLeft;
    gridTop_ = gridTop;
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

bool Disc::looksLike(const Disc& other) const
{
    // Before the first move the rings stand apart from the centre.
    const bool moved = ringCentre_ == centre_;
    const bool otherMoved = other.ringCentre_ == other.centre_;
    return contactRadius_ == other.contactRadius_ && heading_ == other.heading_ && arcs_ == other.arcs_
           && looks_ == other.looks_ && nextStacking_ == other.nextStacking_ && moved == otherMoved;
}

void Disc::setUpRings()
{
    contactRadius_ = 4;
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
        for (int i = 0; i < shapeCount; ++i)
            observer_->ringShapeChanged(i, leftOf(i, old), topOf(i, old));
    centre_ = centre;
}

void Disc::styleArcs()
{
    for (int i = 0; i < bodyRingSize; ++i)
        style(firstBodyShape + i, Orange, 3);
    for (int i = arcs_.frontBody.first; i <= arcs_.frontBody.last; ++i)
        style(firstBodyShape + ringIndex(i, bodyRingSize), Red, 5);
}

void Disc::hide()
{
    for (int i = 0; i < contactRingSize; ++i)
        setVisible(i, false);
    for (int i = 0; i < bodyRingSize; ++i)
        setVisible(firstBodyShape + i, false);
}

void Disc::show()
{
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

void Disc::newLook()
{
    // Unique among all discs: a copy keeps its version only while it looks
    // like the disc it came from.
    static std::uint64_t versions = 1;
    lookVersion_ = ++versions;
}

void Disc::changed(int shape)
{
    newLook();
    if (observer_)
        observer_->ringShapeChanged(shape, leftOf(shape, ringCentre_), topOf(shape, ringCentre_));
}

} // namespace disctrace
