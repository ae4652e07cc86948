#pragma once
#include "grid/cellstate.h"
#include "grid/gridsize.h"
#include "grid/observer.h"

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
// top left. The border width of each cell's square is kept beside the state
// because clearing resets it.
class CellGrid {
public:
    explicit CellGrid(GridSize size = {});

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
    // Every cell's state, by index, for a scan of the whole image.
    std::span<const CellState> states() const { return cells_; }
    void setState(int i, CellState c)
    {
        assert(i >= 0 && i < cellCount());
        if (cells_[std::size_t(i)] == c)
            return;
        cells_[std::size_t(i)] = c;
        if (observer_)
            notify(i);
    }
    bool isEdgeCell(int i) const { return cells_[std::size_t(i)] == Blue || cells_[std::size_t(i)] == DarkGreen; }
    int borderWidth(int i) const { return borders_[std::size_t(i)]; }
    void setBorderWidth(int i, int w);

    // Every cell white, with a thin border.
    void clear();
    // A white image of another size; the observer hears of the new size
    // rather than of each cell. The same size is a clear().
    void resize(GridSize size);
    // The cell part of "Reduce Blue to Green": the traced contour becomes the path.
    void reduceBlueToGreen();

    // A copy of the grid reports to no observer; an assignment keeps this
    // grid's.
    void setObserver(ImageObserver* o) { observer_.set(o); }

private:
    void notify(int i);

    GridSize size_;
    std::vector<CellState> cells_;
    std::vector<std::uint8_t> borders_;
    ObserverSlot<ImageObserver> observer_;
};

// The grid as text, one line of W characters per row, top row first:
// . white, B blue, g green, D DarkGreen.
std::string gridText(const CellGrid& grid);

} // namespace disctrace
