#include "grid/gridhash.h"

#include "grid/cellgrid.h"

#include <algorithm>
#include <new>

namespace disctrace {

void GridHash::rebuild(const CellGrid& grid)
{
    cellCount_ = std::size_t(grid.cellCount());
    hash_ = 0;
    wholeCopy_ = false;
    atCheckpoint_.clear();
    // The room kept may be past the limit of another size.
    std::vector<Change>().swap(sinceCheckpoint_);
    logged_.reset(static_cast<std::uint64_t*>(std::calloc((cellCount_ + 63) / 64, sizeof(std::uint64_t))));
    if (!logged_)
        throw std::bad_alloc();
}

void GridHash::noteWithoutRoom(const CellGrid& grid, Change change)
{
    const std::size_t limit = logLimit();
    if (sinceCheckpoint_.size() < limit)
        sinceCheckpoint_.reserve(std::min(limit, std::max<std::size_t>(64, 2 * sinceCheckpoint_.size())));
    sinceCheckpoint_.push_back(change);
    if (sinceCheckpoint_.size() <= limit)
        return;
    const std::span<const CellState> states = grid.states();
    atCheckpoint_.assign(states.begin(), states.end());
    for (const Change& c : sinceCheckpoint_)
        atCheckpoint_[c.index] = CellState(c.was);
    clearLog();
    wholeCopy_ = true;
}

void GridHash::clearLog()
{
    for (const Change& c : sinceCheckpoint_)
        logged_[c.index >> 6] &= ~(std::uint64_t(1) << (c.index & 63));
    sinceCheckpoint_.clear();
}

void GridHash::checkpoint()
{
    clearLog();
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
    return std::all_of(sinceCheckpoint_.begin(), sinceCheckpoint_.end(),
                       [&grid](const Change& c) { return grid.state(int(c.index)) == c.was; });
}

} // namespace disctrace
