/*
 * Tests and paints the cells under a disc's arcs, read from the disc at each call. A call that
 * tests or paints picks its arc and passes a walk over ring positions to withRings, which chooses
 * how a position becomes a cell: a pointer during a quiet paint, an index when the whole ring
 * fits, or a checked lookup near the border. The walks are templates, so one body serves all
 * three. withRings compares disc and grid with the last placement and calls place when they
 * differ, so the disc may move or turn between calls without notice.
 */
#include "disc/contact.h"

#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

// The cell of a ring position when every ring cell lies in the image: its
// index, read and set through the grid, which tells its watchers of each
// change.
struct ContactSensor::InsideRings {
    // Read with if constexpr, so the walks drop their border test altogether where no cell can lie
    // outside.
    static constexpr bool clipped = false;
    CellGrid& grid;
    int centre;
    const std::ptrdiff_t* contact;
    const std::ptrdiff_t* body;
    int contactCell(int position) const { return centre + int(contact[position]); }
    int bodyCell(int position) const { return centre + int(body[position]); }
    static bool inImage(int) { return true; }
    CellState state(int cell) const { return grid.state(cell); }
    bool isEdgeCell(int cell) const { return grid.isEdgeCell(cell); }
    void setState(int cell, CellState c) const { grid.setState(cell, c); }
};

// The same inside a quiet paint of the grid, which tells nobody of each
// cell: the cell itself, straight.
struct ContactSensor::QuietRings {
    static constexpr bool clipped = false;
    // Points into the quiet paint's cells, so it is used only while that paint lives.
    CellState* centre;
    const std::ptrdiff_t* contact;
    const std::ptrdiff_t* body;
    CellState* contactCell(int position) const { return centre + contact[position]; }
    CellState* bodyCell(int position) const { return centre + body[position]; }
    static bool inImage(const CellState*) { return true; }
    static CellState state(const CellState* cell) { return *cell; }
    static bool isEdgeCell(const CellState* cell) { return (std::uint8_t(*cell) & 1u) != 0; }
    static void setState(CellState* cell, CellState c) { *cell = c; }
};

// The cell of a ring position anywhere: none (-1) outside the image.
struct ContactSensor::ClippedRings {
    static constexpr bool clipped = true;
    const Disc& disc;
    CellGrid& grid;
    int cellUnder(Offset offset) const
    {
        const int row = disc.centre().row + offset.dRow;
        const int col = disc.centre().col + offset.dCol;
        // Without the check a column past the edge would name a cell of another row: at width 100,
        // row 2 and column 100 give 300, the start of row 3.
        return grid.inGrid(row, col) ? row * grid.width() + col : -1;
    }
    static bool inImage(int cell) { return cell >= 0; }
    int contactCell(int position) const
    {
        const std::vector<Offset>& ring = disc.shape().contactRing();
        return cellUnder(ring[std::size_t(ringIndex(position, int(ring.size())))]);
    }
    int bodyCell(int position) const
    {
        const std::vector<Offset>& ring = disc.shape().bodyRing();
        return cellUnder(ring[std::size_t(ringIndex(position, int(ring.size())))]);
    }
    CellState state(int cell) const { return grid.state(cell); }
    bool isEdgeCell(int cell) const { return grid.isEdgeCell(cell); }
    void setState(int cell, CellState c) const { grid.setState(cell, c); }
};

// Turns each ring offset into an index step: at width 100, (-4, 1) becomes -399. An arc starts
// below the ring's size n and spans at most n cells, so two rounds hold all its positions.
void ContactSensor::setOffsets(const DiscShape& shape, int width)
{
    const auto twiceRound = [width](const std::vector<Offset>& ring) {
        std::vector<std::ptrdiff_t> offsets;
        offsets.reserve(2 * ring.size());
        for (int turn = 0; turn < 2; ++turn)
            for (Offset o : ring)
                offsets.push_back(std::ptrdiff_t(o.dRow) * width + o.dCol);
        return offsets;
    };
    offsets_ = {&shape, width, twiceRound(shape.contactRing()), twiceRound(shape.bodyRing())};
}

void ContactSensor::place()
{
    const DiscShape& shape = disc_.shape();
    const GridSize size = grid_.size();
    // Comparing addresses is enough, since DiscShape::ofRadius keeps one object per radius. A mere
    // move keeps the offsets.
    if (offsets_.shape != &shape || offsets_.width != size.width) [[unlikely]]
        setOffsets(shape, size.width);
    // The contact ring reaches the radius along a row and along a column.
    const Cell c = disc_.centre();
    const int r = shape.radius();
    // At radius 4 and height 10 only rows 4 and 5 pass; an image narrower or lower than 2r + 1
    // cells never does.
    const bool inside = c.row >= r && c.row < size.height - r && c.col >= r && c.col < size.width - r;
    // Field by field: an aggregate's copy makes slow vector code here.
    placed_.centre = c;
    placed_.shape = &shape;
    placed_.size = size;
    placed_.centreCell = inside ? c.row * size.width + c.col : -1;
    placed_.top = c.row - r;
    placed_.bottom = c.row + r;
    placed_.left = c.col - r;
    placed_.right = c.col + r;
}

template <class Act>
auto ContactSensor::withRings(Act act)
{
    // The first call always places, because the stored shape starts as null.
    if (disc_.centre() != placed_.centre || &disc_.shape() != placed_.shape || grid_.size() != placed_.size)
        [[unlikely]]
        place();
    if (placed_.centreCell >= 0) [[likely]] {
        if (grid_.quiet()) {
            // The paint must outlive act, which works on pointers taken from it; the square bounds
            // every cell the rings can reach.
            CellGrid::QuietPaint paint(grid_, placed_.top, placed_.bottom, placed_.left, placed_.right);
            return act(QuietRings{paint.at(placed_.centreCell), offsets_.contact.data(), offsets_.body.data()});
        }
        return act(InsideRings{grid_, placed_.centreCell, offsets_.contact.data(), offsets_.body.data()});
    }
    return act(ClippedRings{disc_, grid_});
}

// Walks clockwise and stops at the first edge cell, so later ones on the arc stay as they were. An
// arc wholly outside the image touches nothing.
template <class Rings>
bool ContactSensor::touchFirstEdgeCell(Rings rings, int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const auto cell = rings.contactCell(p);
        if constexpr (Rings::clipped)
            if (!rings.inImage(cell))
                continue;
        if (rings.isEdgeCell(cell)) {
            rings.setState(cell, DarkGreen);
            return true;
        }
    }
    return false;
}

bool ContactSensor::touches(const Arc& arc)
{
    return withRings([&](auto rings) { return touchFirstEdgeCell(rings, arc.first, arc.last); });
}

bool ContactSensor::frontTouches() { return touches(disc_.arcs().frontContact); }

// Not a plain query: when the answer is false, the cell met has been painted DarkGreen.
bool ContactSensor::leftIsClear() { return !touches(disc_.arcs().leftContact); }

bool ContactSensor::backTouches() { return touches(disc_.arcs().backContact); }

// Passes over edge cells and goes on behind them, unlike paintSide, which marks them and may stop
// the green there.
template <class Rings>
void ContactSensor::paintFront(Rings rings)
{
    const Arc& arc = disc_.arcs().frontContact;
    for (int p = arc.first; p <= arc.last; ++p) {
        const auto cell = rings.contactCell(p);
        if constexpr (Rings::clipped)
            if (!rings.inImage(cell))
                continue;
        if (!rings.isEdgeCell(cell))
            rings.setState(cell, Green);
    }
}

void ContactSensor::paintFrontGreen()
{
    withRings([&](auto rings) { paintFront(rings); });
}

// Walks backwards, from the arc's front end to its rear. Edge cells turn DarkGreen wherever they
// are met; other cells turn Green until the first edge cell, and beyond it only under the
// reference rule.
template <class Rings>
void ContactSensor::paintSide(Rings rings, int first, int last)
{
    // The cell just behind the side arc decides, once and before any
    // painting, whether green may continue past an edge cell.
    int referencePosition = disc_.arcs().sideContact.first - 1;
    // Arcs still at 0..0 give -1, which wraps to the ring's last cell.
    if (referencePosition < 0)
        referencePosition += disc_.shape().contactRingSize();
    const auto referenceCell = rings.contactCell(referencePosition);
    // The image test comes first, for a clipped cell may be -1 and has no state to read.
    const bool referenceSet = rings.inImage(referenceCell) && rings.state(referenceCell) != White;

    bool edgeMet = false;
    for (int p = last; p >= first; --p) {
        const auto cell = rings.contactCell(p);
        if constexpr (Rings::clipped)
            if (!rings.inImage(cell))
                continue;
        if (rings.isEdgeCell(cell)) {
            rings.setState(cell, DarkGreen);
            // Radius 4 facing north has the left arc 12..18 and the reference at 13. With an edge
            // cell at 16, positions 18 and 17 turn Green and 16 DarkGreen; 15 and 14 follow only
            // if the cell at 13 was not White, and 13 and 12 stay unpainted.
            edgeMet = true;
        } else if (!edgeMet || (referenceSet && p > referencePosition)) {
            rings.setState(cell, Green);
        }
    }
}

void ContactSensor::paintSideArc(const Arc& arc)
{
    withRings([&](auto rings) { paintSide(rings, arc.first, arc.last); });
}

void ContactSensor::paintLeftGreen() { paintSideArc(disc_.arcs().leftContact); }

void ContactSensor::paintSideGreen() { paintSideArc(disc_.arcs().sideContact); }

// Whitens edge cells too, with no test of their state.
template <class Rings>
void ContactSensor::paintBodyWhite(Rings rings, int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const auto cell = rings.bodyCell(p);
        if constexpr (Rings::clipped)
            if (!rings.inImage(cell))
                continue;
        rings.setState(cell, White);
    }
}

void ContactSensor::whitenBodyArc(const Arc& arc)
{
    withRings([&](auto rings) { paintBodyWhite(rings, arc.first, arc.last); });
}

void ContactSensor::whitenUnderFront() { whitenBodyArc(disc_.arcs().frontBody); }

void ContactSensor::whitenUnderLeft() { whitenBodyArc(disc_.arcs().leftBody); }

void ContactSensor::paintFrontAndSideGreen()
{
    const Arc& side = disc_.arcs().sideContact;
    withRings([&](auto rings) {
        paintFront(rings);
        paintSide(rings, side.first, side.last);
    });
}

// The body ring shares no cell with the contact ring, so the whitening cannot alter the reference
// cell that paintSide reads.
void ContactSensor::whitenThenPaintLeftGreen(const Arc& body)
{
    const Arc& left = disc_.arcs().leftContact;
    withRings([&](auto rings) {
        paintBodyWhite(rings, body.first, body.last);
        paintSide(rings, left.first, left.last);
    });
}

void ContactSensor::whitenFrontThenPaintLeftGreen() { whitenThenPaintLeftGreen(disc_.arcs().frontBody); }

void ContactSensor::whitenLeftThenPaintLeftGreen() { whitenThenPaintLeftGreen(disc_.arcs().leftBody); }

bool ContactSensor::bodyOverlapsImage() const
{
    const Cell c = disc_.centre();
    const int r = disc_.shape().radius();
    // When the contact ring fits, so does the body ring within it, and no cell need be looked up.
    if (c.row >= r && c.row < grid_.height() - r && c.col >= r && c.col < grid_.width() - r)
        return true;
    const ClippedRings rings{disc_, grid_};
    // Only cells on the ring count, not those it encloses: an image small enough to lie wholly
    // within the ring gives false.
    for (int k = 0, n = disc_.shape().bodyRingSize(); k < n; ++k)
        if (rings.bodyCell(k) >= 0)
            return true;
    return false;
}

} // namespace disctrace
