#include "grid/gridhash.h"

#include "grid/cellgrid.h"

#include <algorithm>

namespace disctrace {

void GridHash::rebuild(const CellGrid& grid)
{
    grid_ = &grid;
    cellCount_ = std::size_t(grid.cellCount());
    // The room kept may be past the limit of another size.
    std::vector<Change>().swap(sinceCheckpoint_);
    logged_ = {}; // the old bits go before the new ones come
    logged_ = ZeroedArray<std::uint64_t>((cellCount_ + 63) / 64);
    checkpoint();
}

void GridHash::noteWithoutRoom(const CellGrid& grid, Change change)
{
    const std::size_t limit = logLimit();
    if (sinceCheckpoint_.size() < limit)
        sinceCheckpoint_.reserve(std::min(limit, std::max<std::size_t>(64, 2 * sinceCheckpoint_.size())));
    sinceCheckpoint_.push_back(change);
    if (sinceCheckpoint_.size() <= limit)
        return;
    // From here on only the hash says cheaply that the cells differ.
    if (!hashKept_)
        keepHash(grid);
    const std::span<const CellState> states = grid.states();
    atCheckpoint_.assign(states.begin(), states.end());
    for (const Change& c : sinceCheckpoint_)
        atCheckpoint_[c.index] = CellState(c.was);
    clearLog();
    wholeCopy_ = true;
}

std::uint64_t GridHash::logHash(const CellGrid& grid) const
{
    std::uint64_t hash = 0;
    for (const Change& c : sinceCheckpoint_)
        hash ^= word(int(c.index), CellState(c.was)) ^ word(int(c.index), grid.state(int(c.index)));
    return hash;
}

void GridHash::keepHash(const CellGrid& grid)
{
    hash_ = logHash(grid);
    hashKept_ = true;
}

std::uint64_t GridHash::hash() const { return hashKept_ || !grid_ ? hash_ : logHash(*grid_); }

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
    hashKept_ = false;
    hash_ = 0;
    looked_ = 0;
}

bool GridHash::cellsAsAtCheckpoint(const CellGrid& grid)
{
    if (std::size_t(grid.cellCount()) != cellCount_)
        return false;
    if (hashKept_ && hash_ != 0)
        return false;
    if (wholeCopy_)
        return std::equal(atCheckpoint_.begin(), atCheckpoint_.end(), grid.states().begin());
    // A cell's colour at the checkpoint is the one its first change left.
    const bool same = std::all_of(sinceCheckpoint_.begin(), sinceCheckpoint_.end(),
                                  [&grid](const Change& c) { return grid.state(int(c.index)) == c.was; });
    looked_ += sinceCheckpoint_.size();
    if (!same && !hashKept_ && looked_ > 4 * sinceCheckpoint_.size() + 4096)
        keepHash(grid);
    return same;
}

} // namespace disctrace
