/*
 * Walks a disc along the drawn edge one step at a time, painting and whitening cells in a padded
 * copy of the grid. The constructor turns every ring position into a pointer offset, so a step
 * only adds offsets to centre_. run() repeats step(), which tries the front, then settles the left
 * side, then checks the limit. The steps share the heading, the centre and the painted cells, so a
 * second run() goes on from where the first stopped.
 */
#include "plain_kernel.h"

namespace disctrace::bench {

namespace {

constexpr std::uint8_t outside = 4; // the padding
// Clockwise, so that adding 1 modulo 4 turns right and adding 3 turns left; arcs_ and moves_ use
// the same index.
constexpr Offset headings[4] = {North, East, South, West};

inline bool isEdge(std::uint8_t v) { return v == Blue || v == DarkGreen; }

} // namespace

PlainKernel::PlainKernel(const CellGrid& grid, int radius, Cell centre, Offset forward)
    : width_(grid.width()), height_(grid.height()), radius_(radius),
      // The centre stays within the limit, the radius beyond the image; its
      // rings reach a radius further.
      pad_(2 * radius + 2), stride_(grid.width() + 2 * pad_),
      cells_(std::size_t(stride_) * std::size_t(grid.height() + 2 * pad_), outside),
      row_(centre.row), col_(centre.col), startRow_(centre.row), startCol_(centre.col)
{
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col)
            cells_[at(row, col)] = grid.state(row * width_ + col);
    const DiscShape& shape = DiscShape::ofRadius(radius);
    // With a width of 40 and a radius of 9 the stride is 80, so the offset one row up and two
    // columns right is -78. Position p and p plus the ring's size name the same cell.
    const auto offsets = [this](const std::vector<Offset>& ring) {
        std::vector<std::ptrdiff_t> all;
        for (int turn = 0; turn < 2; ++turn)
            for (Offset o : ring)
                all.push_back(std::ptrdiff_t(o.dRow) * stride_ + o.dCol);
        return all;
    };
    contact_ = offsets(shape.contactRing());
    body_ = offsets(shape.bodyRing());
    contactSize_ = shape.contactRingSize();
    for (int h = 0; h < 4; ++h) {
        const Arcs& a = *shape.arcsFacing(headings[h]);
        arcs_[h] = {a.frontBody, a.leftBody, a.backContact, a.frontContact, a.leftContact, a.sideContact};
        moves_[h] = std::ptrdiff_t(headings[h].dRow) * stride_ + headings[h].dCol;
        if (headings[h] == forward)
            heading_ = h;
    }
    // Points into cells_, which must not be resized from here on.
    centre_ = &cells_[at(row_, col_)];
}

// Marks the first edge cell of the arc, so even a call used as a condition changes the grid.
bool PlainKernel::touchFirst(Arc arc)
{
    for (int p = arc.first; p <= arc.last; ++p) {
        std::uint8_t& v = centre_[contact_[std::size_t(p)]];
        if (isEdge(v)) {
            v = DarkGreen;
            return true;
        }
    }
    return false;
}

void PlainKernel::paintFront()
{
    const Arc arc = arcs_[heading_].frontContact;
    for (int p = arc.first; p <= arc.last; ++p) {
        std::uint8_t& v = centre_[contact_[std::size_t(p)]];
        if (v == White || v == Green)
            v = Green;
    }
}

// Goes from the arc's last position down. With sideContact.first 14 the reference is 13; for an
// arc 10 to 20 with its only edge at 17, 20 to 18 turn green, 16 to 14 only if the reference cell
// is set, and 13 to 10 stay.
void PlainKernel::paintSide(Arc arc)
{
    int reference = arcs_[heading_].sideContact.first - 1;
    if (reference < 0)
        reference += contactSize_;
    // Read before the loop, which may paint this very cell.
    const std::uint8_t r = centre_[contact_[std::size_t(reference)]];
    const bool referenceSet = r != White && r != outside;
    bool edgeMet = false;
    for (int p = arc.last; p >= arc.first; --p) {
        std::uint8_t& v = centre_[contact_[std::size_t(p)]];
        if (v == outside)
            continue;
        if (isEdge(v)) {
            v = DarkGreen;
            edgeMet = true;
        } else if (!edgeMet || (referenceSet && p > reference)) {
            v = Green;
        }
    }
}

void PlainKernel::whiten(Arc arc)
{
    for (int p = arc.first; p <= arc.last; ++p) {
        std::uint8_t& v = centre_[body_[std::size_t(p)]];
        if (v != outside)
            v = White;
    }
}

bool PlainKernel::bodyInImage() const
{
    // Half of body_ is one full round of the ring.
    for (std::size_t k = 0; k < body_.size() / 2; ++k)
        if (centre_[body_[k]] != outside)
            return true;
    return false;
}

// One step of the run; false at its end.
bool PlainKernel::step()
{
    const auto move = [this](int h, int dRow, int dCol) {
        centre_ += moves_[h];
        row_ += dRow;
        col_ += dCol;
    };
    const auto turnRight = [this] { heading_ = (heading_ + 1) & 3; };
    const auto turnLeft = [this] { heading_ = (heading_ + 3) & 3; };
    if (touchFirst(arcs_[heading_].frontContact)) {
        paintFront();
        paintSide(arcs_[heading_].sideContact);
        turnRight();
    } else {
        move(heading_, headings[heading_].dRow, headings[heading_].dCol);
        // Tested before any painting, so the closing move leaves the cells as they are.
        if (row_ == startRow_ && col_ == startCol_)
            return false;
        whiten(arcs_[heading_].frontBody);
        paintSide(arcs_[heading_].leftContact);
    }
    // Turns right while both left and front are blocked; after eight such turns, two full circles,
    // a ninth block ends the run.
    for (int turns = 0;; ++turns) {
        if (!touchFirst(arcs_[heading_].leftContact)) {
            const int left = (heading_ + 3) & 3;
            move(left, headings[left].dRow, headings[left].dCol);
            whiten(arcs_[heading_].leftBody);
            paintSide(arcs_[heading_].leftContact);
            // The disc has slid left with its heading unchanged; it turns left only if nothing
            // touches it on the left or behind.
            if (!touchFirst(arcs_[heading_].leftContact) && !touchFirst(arcs_[heading_].backContact))
                turnLeft();
            break;
        }
        if (!touchFirst(arcs_[heading_].frontContact)) {
            paintFront();
            paintSide(arcs_[heading_].sideContact);
            whiten(arcs_[heading_].frontBody);
            break;
        }
        if (turns == 8)
            return false;
        paintFront();
        paintSide(arcs_[heading_].sideContact);
        turnRight();
    }
    const bool onLimit = row_ == -radius_ || row_ == height_ - 1 + radius_ || col_ == -radius_
                         || col_ == width_ - 1 + radius_;
    // For a height of 40 and a radius of 9 the limit rows are -9 and 48. A disc that starts out
    // there may roll on until its body has once been in the image.
    if (!onLimit) {
        if (bodyInImage())
            beenInside_ = true;
    } else if (beenInside_) {
        return false;
    }
    return true;
}

// The step that ends the run is counted too; a bound of 0 takes none.
std::int64_t PlainKernel::run(std::int64_t maxSteps)
{
    std::int64_t steps = 0;
    while (steps < maxSteps) {
        ++steps;
        if (!step())
            break;
    }
    return steps;
}

} // namespace disctrace::bench
