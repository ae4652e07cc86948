#include "follower/loopwatch.h"

#include <algorithm>

namespace disctrace {

std::uint64_t GridHash::word(int index, CellState state)
{
    // splitmix64 of the pair: well spread, the same in every run.
    std::uint64_t z = (std::uint64_t(std::uint32_t(index)) << 2 | std::uint64_t(state)) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void GridHash::rebuild(const CellGrid& grid)
{
    const std::span<const CellState> states = grid.states();
    cells_.assign(states.begin(), states.end());
    hash_ = 0;
    checkpoint();
}

void GridHash::noteCell(int index, CellState now)
{
    if (index < 0 || std::size_t(index) >= cells_.size())
        return;
    CellState& was = cells_[std::size_t(index)];
    if (was == now)
        return;
    hash_ ^= word(index, was) ^ word(index, now);
    if (!wholeCopy_) {
        sinceCheckpoint_.push_back({index, was});
        if (sinceCheckpoint_.size() > (logLimit_ ? logLimit_ : cells_.size())) {
            // The checkpoint's colours: today's with the changes undone.
            atCheckpoint_ = cells_;
            for (auto c = sinceCheckpoint_.rbegin(); c != sinceCheckpoint_.rend(); ++c)
                atCheckpoint_[std::size_t(c->index)] = c->was;
            sinceCheckpoint_.clear();
            wholeCopy_ = true;
        }
    }
    was = now;
}

void GridHash::checkpoint()
{
    sinceCheckpoint_.clear();
    atCheckpoint_.clear();
    wholeCopy_ = false;
}

bool GridHash::cellsAsAtCheckpoint(const CellGrid& grid) const
{
    if (std::size_t(grid.cellCount()) != cells_.size())
        return false;
    if (wholeCopy_) {
        for (int i = 0, n = grid.cellCount(); i < n; ++i)
            if (grid.state(i) != atCheckpoint_[std::size_t(i)])
                return false;
        return true;
    }
    // A cell's colour at the checkpoint is the one its first change left.
    std::vector<Change> firsts = sinceCheckpoint_;
    std::stable_sort(firsts.begin(), firsts.end(), [](const Change& a, const Change& b) { return a.index < b.index; });
    for (std::size_t k = 0; k < firsts.size(); ++k)
        if ((k == 0 || firsts[k - 1].index != firsts[k].index) && grid.state(firsts[k].index) != firsts[k].was)
            return false;
    return true;
}

void LoopWatch::takeCheckpoint(const DiscState& disc, GridHash& hash)
{
    disc_ = disc;
    hash_ = hash.hash();
    hash.checkpoint();
    steps_ = 0;
}

void LoopWatch::begin(const DiscState& disc, GridHash& hash)
{
    takeCheckpoint(disc, hash);
    power_ = 1;
}

bool LoopWatch::looped(const DiscState& disc, GridHash& hash, const CellGrid& grid)
{
    if (disc == disc_ && hash.hash() == hash_ && hash.cellsAsAtCheckpoint(grid))
        return true;
    if (++steps_ == power_) {
        takeCheckpoint(disc, hash);
        power_ *= 2;
    }
    return false;
}

} // namespace disctrace
