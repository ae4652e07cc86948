#include "follower/runcontour.h"

namespace disctrace {

void ContourCollector::begin(const CellGrid& grid, Cell centre)
{
    track_.clear();
    from_ = centre;
    noteNewImage(grid);
}

void ContourCollector::noteNewImage(const CellGrid& grid)
{
    paints_.clear();
    noteHeld(grid);
}

void ContourCollector::noteHeld(const CellGrid& grid)
{
    for (int i = 0; i < grid.cellCount(); ++i)
        noteCell(i, grid.state(i));
}

void ContourCollector::end(const CellGrid& grid, int radius, RunEnd how)
{
    RunContour c;
    c.size = grid.size();
    c.radius = radius;
    c.end = how;
    c.from = from_;
    c.track = track_;
    // The first painting of each cell with the state it ended in; a bit a
    // cell for those taken, for this moment only.
    std::vector<std::uint64_t> taken((std::size_t(grid.cellCount()) + 63) / 64);
    for (const std::uint32_t paint : paints_) {
        const int index = int(paint >> 1);
        const bool contact = (paint & 1) != 0;
        if (index >= grid.cellCount() || grid.state(index) != (contact ? DarkGreen : Green))
            continue;
        std::uint64_t& word = taken[std::size_t(index) >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (index & 63);
        if (word & bit)
            continue;
        word |= bit;
        c.cells.push_back({grid.cellAt(index), contact});
    }
    contour_ = std::move(c);
}

} // namespace disctrace
