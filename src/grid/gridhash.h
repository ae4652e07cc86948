#pragma once
#include "grid/cellstate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace disctrace {

class CellGrid;

// What changed in the image since a checkpoint, so that a run can tell
// whether its cells came back to the colours they had there. It keeps the
// checkpoint's colours of each tile of 32 x 32 cells changed since, copied
// before its first change: a grid watched by it tells it of each change
// with the colour the cell left, and a painter that sets many cells at a
// time tells it once of the square it is about to paint, so that no cell
// of that square needs a note of its own. It answers by comparing each
// kept tile with the grid. Should those comparisons add up to more than a
// few times the tiles, it keeps a hash as well: the XOR, over the changes,
// of a fixed random word per cell and colour for the colour left and the
// one taken, zero when every cell is back, so that each further question
// costs one comparison while the cells differ. Then it needs each change
// told, and says so (wantsEachCell()).
class GridHash {
public:
    // Takes the grid afresh, as its own checkpoint: a run's beginning, or a
    // new size.
    void rebuild(const CellGrid& grid);
    // A cell of the grid, which now holds its new colour, left that one.
    // Inline: a painter that tells the cells one by one calls it for each.
    [[gnu::always_inline]] void noteCell(const CellGrid& grid, int index, CellState was, CellState now)
    {
        if (hashKept_)
            hash_ ^= word(index, was) ^ word(index, now);
        if (wholeCopy_)
            return;
        const int row = index / width_;
        const int tile = tileAt(row, index - row * width_);
        if (!isKept(tile))
            keepTile(grid, tile, index, was);
    }
    // The cells of rows top..bottom and columns left..right, all in the
    // grid, are about to change with no note of each. Inline: a run calls it
    // before each part of a step, and its disc mostly stays on tiles kept.
    [[gnu::always_inline]] void notePaintWithin(const CellGrid& grid, int top, int bottom, int left, int right)
    {
        if (top >= kept_.top && bottom <= kept_.bottom && left >= kept_.left && right <= kept_.right)
            return;
        keepTiles(grid, top, bottom, left, right);
    }
    // Whether each change must be noted one by one: the hash is kept.
    bool wantsEachCell() const { return hashKept_; }
    // The hash of the changes since the checkpoint: zero when every cell has
    // its colour of then, and almost surely not otherwise.
    std::uint64_t hash() const;

    // The changes are counted from here on.
    void checkpoint();
    // Whether every cell of the grid has the colour it had at the last
    // checkpoint. Costs the tiles changed since, not the grid's size.
    bool cellsAsAtCheckpoint(const CellGrid& grid);
    // At this many tiles kept since the checkpoint, the checkpoint's colours
    // are kept whole instead. Only tests set it: the tiles never outgrow a
    // copy of the grid.
    void setLogLimit(std::size_t tiles) { logLimit_ = tiles; }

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
    static constexpr int tileShift = 5;
    static constexpr int tileSide = 1 << tileShift;
    static constexpr int tileCells = tileSide * tileSide;
    static constexpr int tilesAChunk = 64; // the copies' room grows by this many
    // Cells whose tiles are all kept: those of the last tiles made sure of.
    struct Rect {
        int top = 1, bottom = 0, left = 1, right = 0; // none
    };

    int tileAt(int row, int col) const { return (row >> tileShift) * tilesAcross_ + (col >> tileShift); }
    bool isKept(int tile) const { return (keptBits_[std::size_t(tile) >> 6] >> (tile & 63)) & 1u; }
    // The copy of the k-th tile kept.
    CellState* copyOf(std::size_t k) const { return &chunks_[k / tilesAChunk][(k % tilesAChunk) * tileCells]; }
    // Keeps a tile's colours; the cell at index, changed already, had was.
    void keepTile(const CellGrid& grid, int tile, int index, CellState was);
    void keepTiles(const CellGrid& grid, int top, int bottom, int left, int right);
    // Past the limit: the checkpoint's colours are kept whole, the grid's
    // with the kept tiles put back.
    void keepWhole(const CellGrid& grid);
    // Calls f(cell index, colour at the checkpoint, colour now) for each
    // cell of the kept tiles, or of the whole copy.
    template <class F>
    void forEachKeptCell(const CellGrid& grid, F f) const;
    void clearLog();
    // The hash of the changes so far, kept up to date from now on.
    void keepHash(const CellGrid& grid);
    std::uint64_t logHash(const CellGrid& grid) const;

    const CellGrid* grid_ = nullptr;
    std::size_t cellCount_ = 0;
    int width_ = 1, height_ = 0, tilesAcross_ = 0;
    std::vector<std::uint32_t> tiles_;                 // each tile kept, in the order kept
    std::vector<std::unique_ptr<CellState[]>> chunks_; // their copies, tilesAChunk a chunk
    std::vector<std::uint64_t> keptBits_;              // a bit a tile: kept
    Rect kept_;
    std::vector<CellState> atCheckpoint_; // the checkpoint's colours, once past the limit
    bool wholeCopy_ = false;
    std::size_t logLimit_ = 0; // 0: none
    bool hashKept_ = false;
    std::uint64_t hash_ = 0;
    std::size_t looked_ = 0; // cells compared since the checkpoint
};

} // namespace disctrace
