#include "grid/gridhash.h"

#include "grid/cellgrid.h"

#include <algorithm>

namespace disctrace {

void GridHash::rebuild(const CellGrid& grid)
{
    cellCount_ = std::size_t(grid.cellCount());
    hash_ = 0;
    checkpoint();
}

void GridHash::keepWholeCopy(const CellGrid& grid)
{
    const std::span<const CellState> states = grid.states();
    atCheckpoint_.assign(states.begin(), states.end());
    for (auto c = sinceCheckpoint_.rbegin(); c != sinceCheckpoint_.rend(); ++c)
        atCheckpoint_[c->index] = CellState(c->was);
    sinceCheckpoint_.clear();
    wholeCopy_ = true;
}

void GridHash::checkpoint()
{
    sinceCheckpoint_.clear();
    atCheckpoint_.clear();
    wholeCopy_ = false;
}

bool GridHash::cellsAsAtCheckpoint(const CellGrid& grid) const
{
    if (std::size_t(grid.cellCount()) != cellCount_)
        return false;
    if (wholeCopy_)
        return std::equal(atCheckpoint_.begin(), atCheckpoint_.end(), grid.states().begin());
    // A cell's colour at the checkpoint is the one its first change left.
    std::vector<Change> firsts = sinceCheckpoint_;
    std::stable_sort(firsts.begin(), firsts.end(), [](const Change& a, const Change& b) { return a.index < b.index; });
    for (std::size_t k = 0; k < firsts.size(); ++k)
        if ((k == 0 || firsts[k - 1].index != firsts[k].index) && grid.state(int(firsts[k].index)) != firsts[k].was)
            return false;
    return true;
}

} // namespace disctrace
