#include "follower/loopwatch.h"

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
    const int n = grid.cellCount();
    cells_.resize(std::size_t(n));
    hash_ = 0;
    for (int i = 0; i < n; ++i) {
        cells_[std::size_t(i)] = grid.state(i);
        hash_ ^= word(i, grid.state(i));
    }
}

void GridHash::noteCell(int index, CellState now)
{
    if (index < 0 || std::size_t(index) >= cells_.size())
        return;
    CellState& was = cells_[std::size_t(index)];
    hash_ ^= word(index, was) ^ word(index, now);
    was = now;
}

bool LoopWatch::matches(const Checkpoint& at, const DiscState& disc, const GridHash& hash,
                        const CellGrid& grid) const
{
    if (at.disc != disc || at.hash != hash.hash() || std::size_t(grid.cellCount()) != at.cells.size())
        return false;
    for (int i = 0, n = grid.cellCount(); i < n; ++i)
        if (grid.state(i) != at.cells[std::size_t(i)])
            return false;
    return true;
}

void LoopWatch::begin(const DiscState& disc, const GridHash& hash)
{
    checkpoint_ = {disc, hash.hash(), hash.cells()};
    steps_ = 0;
    power_ = 1;
}

bool LoopWatch::looped(const DiscState& disc, const GridHash& hash, const CellGrid& grid)
{
    if (matches(checkpoint_, disc, hash, grid))
        return true;
    if (++steps_ == power_) {
        checkpoint_ = {disc, hash.hash(), hash.cells()};
        steps_ = 0;
        power_ *= 2;
    }
    return false;
}

} // namespace disctrace
