/*
 * Copies a tile's colours the first time it is touched and later compares the copies with the grid
 * to tell whether the image is back at its checkpoint. Single-cell notes and square announcements
 * both end in keepTile, which appends to a log of tiles, a bit per tile marking those already
 * there. The log can give way to one copy of the whole grid, and repeated comparisons to a running
 * hash. rebuild must come first, since it sets the tile layout that the other steps divide and
 * index by.
 */
#include "grid/gridhash.h"

#include "grid/cellgrid.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace disctrace {

void GridHash::rebuild(const CellGrid& grid)
{
    grid_ = &grid;
    cellCount_ = std::size_t(grid.cellCount());
    // noteCell and keepTile divide by the width, so it is never left at 0.
    width_ = std::max(1, grid.width());
    height_ = grid.height();
    tilesAcross_ = (width_ + tileSide - 1) >> tileShift;
    // Both sides round up: 40 x 30 cells make 2 tiles across and 1 down.
    const std::size_t tileCount = std::size_t(tilesAcross_) * std::size_t((height_ + tileSide - 1) >> tileShift);
    // The room kept may be past what another size needs.
    std::vector<std::unique_ptr<CellState[]>>().swap(chunks_);
    // Emptied before keptBits_ is resized, because checkpoint() clears the bit of each tile still
    // listed, and an old tile number could lie past the new end.
    std::vector<std::uint32_t>().swap(tiles_);
    keptBits_.assign((tileCount + 63) / 64, 0);
    checkpoint();
}

void GridHash::keepTile(const CellGrid& grid, int tile, int index, CellState was)
{
    if (logLimit_ && tiles_.size() + 1 >= logLimit_) {
        keepWhole(grid);
        // The grid already holds the cell's new colour and its tile was not in the log, so
        // keepWhole copied the wrong colour for this one cell.
        if (index >= 0)
            atCheckpoint_[std::size_t(index)] = was;
        return;
    }
    const std::size_t k = tiles_.size();
    // clearLog leaves the chunks in place, so after a checkpoint their room is filled again before
    // another is allocated.
    if (k == chunks_.size() * tilesAChunk)
        chunks_.push_back(std::make_unique_for_overwrite<CellState[]>(std::size_t(tilesAChunk) * tileCells));
    tiles_.push_back(std::uint32_t(tile));
    keptBits_[std::size_t(tile) >> 6] |= std::uint64_t(1) << (tile & 63);
    // Row by row, each a tile's width apart in the copy; the tiles on the
    // right and bottom edges are cut short.
    const int top = (tile / tilesAcross_) << tileShift;
    const int left = (tile % tilesAcross_) << tileShift;
    const int rows = std::min(tileSide, height_ - top);
    const int cols = std::min(tileSide, width_ - left);
    const CellState* from = grid.states().data() + std::size_t(top) * std::size_t(width_) + std::size_t(left);
    CellState* copy = copyOf(k);
    for (int r = 0; r < rows; ++r)
        std::memcpy(copy + r * tileSide, from + std::size_t(r) * std::size_t(width_), std::size_t(cols));
    // At width 100, index 3340 is row 33, column 40; its tile starts at 32, 32, so the old colour
    // goes to copy[1 * 32 + 8].
    if (index >= 0)
        copy[(index / width_ - top) * tileSide + (index % width_ - left)] = was;
}

void GridHash::keepTiles(const CellGrid& grid, int top, int bottom, int left, int right)
{
    if (wholeCopy_)
        return;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, height_ - 1);
    right = std::min(right, width_ - 1);
    if (top > bottom || left > right)
        return;
    const int tileTop = top >> tileShift, tileBottom = bottom >> tileShift;
    const int tileLeft = left >> tileShift, tileRight = right >> tileShift;
    for (int tr = tileTop; tr <= tileBottom; ++tr)
        for (int tc = tileLeft; tc <= tileRight; ++tc) {
            const int tile = tr * tilesAcross_ + tc;
            if (!isKept(tile)) {
                // With index -1 no colour is put back, so this must run before the square is
                // painted.
                keepTile(grid, tile, -1, White);
                // keepTile went over to the whole copy and kept_ now spans everything; going on
                // would narrow it again.
                if (wholeCopy_)
                    return;
            }
        }
    // Replaced, not merged: a rectangle around two separate squares could take in tiles never
    // kept. Rows 40 to 70 give 32 to 95.
    kept_ = {tileTop << tileShift, (tileBottom << tileShift) + tileSide - 1, tileLeft << tileShift,
             (tileRight << tileShift) + tileSide - 1};
}

void GridHash::keepWhole(const CellGrid& grid)
{
    const std::span<const CellState> states = grid.states();
    atCheckpoint_.assign(states.begin(), states.end());
    // Needs the log intact and wholeCopy_ still false, or it would walk the copy being mended
    // instead of the tiles.
    forEachKeptCell(grid, [this](int index, CellState then, CellState) { atCheckpoint_[std::size_t(index)] = then; });
    clearLog();
    wholeCopy_ = true;
    kept_ = {INT_MIN, INT_MAX, INT_MIN, INT_MAX};
}

template <class F>
void GridHash::forEachKeptCell(const CellGrid& grid, F f) const
{
    const std::span<const CellState> now = grid.states();
    if (wholeCopy_) {
        for (std::size_t i = 0; i < atCheckpoint_.size(); ++i)
            f(int(i), atCheckpoint_[i], now[i]);
        return;
    }
    for (std::size_t k = 0; k < tiles_.size(); ++k) {
        const int top = int(tiles_[k] / std::uint32_t(tilesAcross_)) << tileShift;
        const int left = int(tiles_[k] % std::uint32_t(tilesAcross_)) << tileShift;
        const CellState* copy = copyOf(k);
        for (int r = top; r < std::min(top + tileSide, height_); ++r)
            for (int c = left; c < std::min(left + tileSide, width_); ++c) {
                const int index = r * width_ + c;
                f(index, copy[(r - top) * tileSide + (c - left)], now[std::size_t(index)]);
            }
    }
}

std::uint64_t GridHash::logHash(const CellGrid& grid) const
{
    std::uint64_t hash = 0;
    forEachKeptCell(grid, [&hash](int index, CellState then, CellState now) {
        // First and last colours suffice: for a cell that went from a to b to c, the word of b
        // cancels out, so this equals what noting each change would have given.
        if (then != now)
            hash ^= word(index, then) ^ word(index, now);
    });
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
    // Clears bits by the log, so the cost follows the tiles kept, not the grid.
    for (const std::uint32_t tile : tiles_)
        keptBits_[tile >> 6] &= ~(std::uint64_t(1) << (tile & 63));
    tiles_.clear();
    kept_ = {};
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
    // Unchanged cells always hash to zero, so any other value proves a difference. Zero could be a
    // collision and still goes to the comparison.
    if (hashKept_ && hash_ != 0)
        return false;
    if (wholeCopy_)
        return std::equal(atCheckpoint_.begin(), atCheckpoint_.end(), grid.states().begin());
    // The tiles kept last are where the run is now, and likeliest to differ.
    const CellState* now = grid.states().data();
    bool same = true;
    for (std::size_t k = tiles_.size(); same && k-- > 0;) {
        const int top = int(tiles_[k] / std::uint32_t(tilesAcross_)) << tileShift;
        const int left = int(tiles_[k] % std::uint32_t(tilesAcross_)) << tileShift;
        const int rows = std::min(tileSide, height_ - top);
        const int cols = std::min(tileSide, width_ - left);
        const CellState* copy = copyOf(k);
        for (int r = 0; same && r < rows; ++r)
            same = std::memcmp(copy + r * tileSide, now + std::size_t(top + r) * std::size_t(width_) + std::size_t(left),
                               std::size_t(cols))
                   == 0;
        looked_ += std::size_t(tileCells);
    }
    // With 2 tiles kept the bound is 4 * 2 * 1024 + 4096 = 12288 cells, passed at the 13th tile
    // looked at; a tile counts in full even if its first row differs.
    if (!same && !hashKept_ && looked_ > 4 * tiles_.size() * std::size_t(tileCells) + 4096)
        keepHash(grid);
    return same;
}

} // namespace disctrace
