#pragma once
#include "grid/cellstate.h"
#include "grid/edgecells.h"
#include "grid/gridhash.h"
#include "grid/gridsize.h"
#include "grid/observer.h"
#include "grid/zeroedarray.h"

#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace disctrace {

// A cell's place: row 0 is the top row, column 0 the left column. The disc
// and its rings also stand on places outside the image, which name no cell.
struct Cell {
    std::int16_t row = 0;
    std::int16_t col = 0;
    friend bool operator==(Cell, Cell) = default;
};

// The image: W x H cells, one state per cell, numbered row by row from the
// top left. A cell is one byte, its state; a new grid is memory that starts
// as zero, white, so that the pages a run never touches cost nothing.
class CellGrid {
public:
    explicit CellGrid(GridSize size = {});
    CellGrid(const CellGrid& other);
    CellGrid& operator=(const CellGrid& other);
    // A move takes the other grid's cells without copying them and leaves it
    // white, of its size; otherwise as a copy.
    CellGrid(CellGrid&& other);
    CellGrid& operator=(CellGrid&& other);
    ~CellGrid() = default;

    GridSize size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    int cellCount() const { return size_.cellCount(); }

    int index(Cell c) const
    {
        assert(inGrid(c.row, c.col));
        return int(c.row) * size_.width + c.col;
    }
    Cell cellAt(int index) const { return {std::int16_t(index / size_.width), std::int16_t(index % size_.width)}; }
    bool inGrid(int row, int col) const { return row >= 0 && row < size_.height && col >= 0 && col < size_.width; }

    CellState state(int i) const { return cells_[std::size_t(i)]; }
    // Every cell's state, row by row.
    std::span<const CellState> states() const { return {cells_.get(), std::size_t(cellCount())}; }
    // Inline, even where the compiler would not: a run sets dozens of cells
    // a step. The hash and the observer hear of a change only when there
    // is one.
    [[gnu::always_inline]] void setState(int i, CellState c)
    {
        assert(i >= 0 && i < cellCount());
        CellState& cell = cells_[std::size_t(i)];
        if (cell == c)
            return;
        const CellState was = cell;
        cell = c;
        ++changes_;
        if (hash_)
            hash_->noteCell(*this, i, was, c);
        if (observer_) [[unlikely]]
            notify(i, was);
    }
    // Blue or DarkGreen: the two odd states.
    bool isEdgeCell(int i) const { return (std::uint8_t(cells_[std::size_t(i)]) & 1u) != 0; }

    // Sets the cells of a square of the grid with nobody told of each, for
    // a painter that sets many cells around one place at a time (the run's
    // disc): the hash is told of the square once, before, and the paint
    // counts as one change, whether or not it changes a cell. Only while
    // quiet() holds.
    class QuietPaint {
    public:
        QuietPaint(CellGrid& grid, int top, int bottom, int left, int right) : cells_(grid.cells_.get())
        {
            assert(grid.quiet() && top >= 0 && left >= 0 && bottom < grid.height() && right < grid.width());
            if (grid.hash_)
                grid.hash_->notePaintWithin(grid, top, bottom, left, right);
            ++grid.changes_;
        }
        QuietPaint(const QuietPaint&) = delete;
        QuietPaint& operator=(const QuietPaint&) = delete;

        CellState state(int i) const { return cells_[i]; }
        bool isEdgeCell(int i) const { return (std::uint8_t(cells_[i]) & 1u) != 0; }
        void setState(int i, CellState c) const { cells_[i] = c; }
        // The cell itself, for a painter that steps by offsets from it.
        CellState* at(int i) const { return cells_ + i; }

    private:
        CellState* cells_;
    };
    // Whether a change needs telling to nobody, cell by cell: no observer,
    // and no hash that asks for each.
    bool quiet() const { return !observer_ && !(hash_ && hash_->wantsEachCell()); }
    // Every cell's square has a thin border.
    static constexpr int borderWidth(int /*i*/) { return 1; }

    // Every cell white.
    void clear();
    // A white image of another size; the observer hears of the new size
    // rather than of each cell. The same size is a clear().
    void resize(GridSize size);
    // The cell part of "Reduce Blue to Green": the traced contour becomes the path.
    void reduceBlueToGreen();
    // The cells set in cells, of this grid's size, become blue. With nobody
    // to tell of each, eight at a time, as one change; the memory of cells
    // none of which is set is not touched.
    void paintBlue(const EdgeCells& cells);

    // A copy of the grid reports to no observer; an assignment keeps this
    // grid's.
    void setObserver(ImageObserver* o) { observer_.set(o); }
    ImageObserver* observer() const { return observer_.get(); }
    // The hash each change keeps up to date, rebuilt here and at each new
    // size or assignment; none for nullptr. Like the observer, it stays
    // with this grid.
    void setHash(GridHash* hash);
    // Counts the changes of a cell, a size or the whole image (a quiet paint
    // as one): equal counts of one grid mean nothing changed between them.
    std::uint64_t changeCount() const { return changes_; }

private:
    using Cells = ZeroedArray<CellState>;
    // Zeroed memory, white, that the system maps only where it is written.
    static Cells whiteCells(GridSize size);
    void notify(int i, CellState was);
    void takeNewImage();

    GridSize size_;
    Cells cells_;
    ObserverSlot<ImageObserver> observer_;
    ObserverSlot<GridHash> hash_;
    std::uint64_t changes_ = 0;
};

// The grid as text, one line of W characters per row, top row first:
// . white, B blue, g green, D DarkGreen.
std::string gridText(const CellGrid& grid);

} // namespace disctrace
