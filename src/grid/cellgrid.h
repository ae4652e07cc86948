#pragma once
#include "grid/colour.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

namespace disctrace {

class ImageObserver;

// A cell's place: row 0 is the top row, column 0 the left column. The disc
// and its rings also stand on places outside the image, which name no cell.
struct Cell {
    std::int16_t row = 0;
    std::int16_t col = 0;
    friend bool operator==(Cell, Cell) = default;
};

// The 20 x 20 image: one colour per cell, numbered row by row from the top
// left. The border width of each cell's square is kept beside the colour
// because clearing resets it.
class CellGrid {
public:
    static constexpr int columnCount = 20;
    static constexpr int rowCount = 20;
    static constexpr int cellCount = rowCount * columnCount;
    static constexpr int lastRowCol = 19;

    // Display geometry in twips, as the window lays the cell squares out.
    static constexpr int cellSize = 360;
    static constexpr int gridTop = 2880;
    static constexpr int gridLeft = 2880;

    CellGrid();

    static int index(Cell c)
    {
        const int i = int(c.row) * columnCount + c.col;
        assert(i >= 0 && i < cellCount);
        return i;
    }
    static Cell cellAt(int index) { return {std::int16_t(index / columnCount), std::int16_t(index % columnCount)}; }
    static bool inGrid(int row, int col) { return row >= 0 && row <= lastRowCol && col >= 0 && col <= lastRowCol; }

    Rgb colour(int i) const { return cells_[i]; }
    void setColour(int i, Rgb c)
    {
        assert(i >= 0 && i < cellCount);
        if (cells_[i] == c)
            return;
        cells_[i] = c;
        if (observer_)
            notify(i);
    }
    bool isEdgeCell(int i) const { return cells_[i] == Blue || cells_[i] == DarkGreen; }
    int borderWidth(int i) const { return borders_[i]; }
    void setBorderWidth(int i, int w);

    // Every cell white, with a thin border.
    void clear();
    // The cell part of "Reduce Blue to Green": the traced contour becomes the path.
    void reduceBlueToGreen();

    void setObserver(ImageObserver* o) { observer_ = o; }

private:
    void notify(int i);

    std::array<Rgb, cellCount> cells_;
    std::array<std::uint8_t, cellCount> borders_;
    ImageObserver* observer_ = nullptr;
};

// The grid as text, one line of 20 characters per row, top row first:
// . white, B blue, g green, D DarkGreen.
std::string gridText(const CellGrid& grid);

} // namespace disctrace
