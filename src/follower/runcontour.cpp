#include "follower/runcontour.h"

#include <cstring>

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
    // Green and DarkGreen are the states with bit 1 set: eight cells are
    // looked at together, and only a word holding one is gone through.
    static_assert(Green == 2 && DarkGreen == 3 && White == 0 && Blue == 1);
    const std::span<const CellState> states = grid.states();
    constexpr std::uint64_t greenBits = 0x0202020202020202u;
    std::size_t i = 0;
    for (; i + 8 <= states.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, states.data() + i, sizeof word);
        if (word & greenBits)
            for (std::size_t k = i; k < i + 8; ++k)
                noteCell(int(k), states[k]);
    }
    for (; i < states.size(); ++i)
        noteCell(int(i), states[i]);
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
