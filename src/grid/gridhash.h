#pragma once
#include "grid/cellstate.h"
#include "grid/zeroedarray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

class CellGrid;

// What changed in the image since a checkpoint, so that a run can tell
// whether its cells came back to the colours they had there. A grid watched
// by it tells it each change with the colour it left, so that taking a grid
// costs nothing for its cells. It keeps each cell's first change since the
// checkpoint, and answers by a look at each. Should those looks add up to
// more than a few times the log, it keeps a hash as well: the XOR, over the
// changes, of a fixed random word per cell and colour for the colour left
// and the one taken, zero when every cell is back, so that each further
// question costs one comparison while the cells differ.
class GridHash {
public:
    // Takes the grid afresh, as its own checkpoint: a run's beginning, or a
    // new size.
    void rebuild(const CellGrid& grid);
    // A cell of the grid, which now holds its new colour, left that one.
    // Inline: it runs for every cell a step paints.
    [[gnu::always_inline]] void noteCell(const CellGrid& grid, int index, CellState was, CellState now)
    {
        if (hashKept_)
            hash_ ^= word(index, was) ^ word(index, now);
        if (wholeCopy_)
            return;
        // Only a cell's first change since the checkpoint says the colour
        // it had there.
        std::uint64_t& logged = logged_[std::size_t(index) >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (index & 63);
        if (logged & bit)
            return;
        logged |= bit;
        if (sinceCheckpoint_.size() == sinceCheckpoint_.capacity())
            noteWithoutRoom(grid, {std::uint32_t(index), was}); // rarely
        else
            sinceCheckpoint_.push_back({std::uint32_t(index), was});
    }
    // The hash of the changes since the checkpoint: zero when every cell has
    // its colour of then, and almost surely not otherwise.
    std::uint64_t hash() const;

    // The changes are counted from here on.
    void checkpoint();
    // Whether every cell of the grid has the colour it had at the last
    // checkpoint. Costs what changed since, not the grid's size.
    bool cellsAsAtCheckpoint(const CellGrid& grid);
    // Past this many cells changed since the checkpoint, the checkpoint's
    // colours are kept whole instead, so that the log never outgrows a copy
    // of the grid. Only tests set it lower.
    void setLogLimit(std::size_t changes) { logLimit_ = changes; }

    // The word of a cell in a colour: fixed, computed rather than tabled, so
    // that a large picture needs no table.
    static std::uint64_t word(int index, CellState state)
    {
        // splitmix64 of the pair: well spread, the same in every run.
        std::uint64_t z = (std::uint64_t(std::uint32_t(index)) << 2 | std::uint64_t(state)) + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    struct Change {
        std::uint32_t index : 24; // up to 4096 x 4096 cells
        std::uint32_t was : 8;
    };
    // The changes the log holds before a copy of the grid takes its place:
    // as many as fit in the bytes of a copy.
    std::size_t logLimit() const { return logLimit_ ? logLimit_ : cellCount_ / sizeof(Change) + 1; }
    // A change the log has no room for: it grows, or, past its limit, the
    // checkpoint's colours are kept whole instead, the grid's with the
    // logged changes undone.
    void noteWithoutRoom(const CellGrid& grid, Change change);
    void clearLog();
    // The hash of the logged cells, kept up to date from now on.
    void keepHash(const CellGrid& grid);
    std::uint64_t logHash(const CellGrid& grid) const;

    const CellGrid* grid_ = nullptr;
    std::size_t cellCount_ = 0;
    std::vector<Change> sinceCheckpoint_; // each cell's first, in the order made
    // A bit a cell: in the log. Zeroed memory, mapped only where written.
    ZeroedArray<std::uint64_t> logged_;
    std::vector<CellState> atCheckpoint_; // the checkpoint's colours, once the log is past its limit
    bool wholeCopy_ = false;
    std::size_t logLimit_ = 0; // 0: as many as fit in a copy of the grid
    bool hashKept_ = false;
    std::uint64_t hash_ = 0;
    std::size_t looked_ = 0; // cells compared since the checkpoint
};

} // namespace disctrace
