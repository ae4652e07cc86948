#pragma once
// The run's rules at their plainest, for the benchmarks to measure the run
// against: one byte a cell in a grid padded on every side, so that no ring
// cell ever falls outside it; each arc of each heading as offsets into it;
// no observer, no record, no loop watch. The padding holds a state of its
// own that no rule paints or counts as an edge, so the kernel makes exactly
// the run's steps.
#include "disc/discshape.h"
#include "grid/cellgrid.h"

#include <cstdint>
#include <vector>

namespace disctrace::bench {

class PlainKernel {
public:
    // The grid's cells, and the disc's radius, centre and heading (one of
    // the four) at the start, whose centre ends the run.
    PlainKernel(const CellGrid& grid, int radius, Cell centre, Offset forward);

    // The run until it comes back to the start, meets the limit or the
    // bound on turns; its steps.
    std::int64_t run(std::int64_t maxSteps);
    // The grid's state at the end.
    CellState state(int row, int col) const { return CellState(cells_[at(row, col)]); }

private:
    struct HeadingArcs {
        Arc frontBody, leftBody, backContact, frontContact, leftContact, sideContact;
    };
    std::size_t at(int row, int col) const { return std::size_t(row + pad_) * std::size_t(stride_) + std::size_t(col + pad_); }
    bool touchFirst(Arc arc);
    void paintFront();
    void paintSide(Arc arc);
    void whiten(Arc arc);
    bool bodyInImage() const;
    bool step();

    int width_, height_, radius_, pad_, stride_;
    std::vector<std::uint8_t> cells_;
    // Twice round each ring, so that an arc's positions need no wrap.
    std::vector<std::ptrdiff_t> contact_, body_;
    int contactSize_;
    HeadingArcs arcs_[4]; // north, east, south, west
    std::ptrdiff_t moves_[4];
    int heading_ = 0;
    int row_, col_, startRow_, startCol_;
    std::uint8_t* centre_ = nullptr; // the cell under the centre
    bool beenInside_ = false;
};

} // namespace disctrace::bench
