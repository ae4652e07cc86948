#pragma once
#include "grid/colour.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace disctrace {

class ModelObserver;

// The 20 x 20 image: one colour per cell, numbered row by row from the top
// left. The border width of each cell's square is kept beside the colour
// because clearing resets it.
class CellGrid {
public:
    static constexpr int cellCount = 400;
    static constexpr int lastRowCol = 19;

    // Display geometry in twips, as the window lays the cell squares out.
    std::int16_t gridCols = 20;
    std::int16_t cellSize = 360;
    std::int16_t gridTop = 2880;
    std::int16_t gridLeft = 2880;

    // Results of rc(), read by the caller right after the call.
    std::int16_t rcRow = 0;
    std::int16_t rcCol = 0;

    CellGrid();

    std::int16_t pi(std::int16_t r, std::int16_t c) const
    {
        const int index = int(r) * gridCols + c;
        assert(index >= INT16_MIN && index <= INT16_MAX);
        return std::int16_t(index);
    }
    void rc(std::int16_t i);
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

    void cleartowhite();
    // The cell part of "Reduce Blue to Green": the traced contour becomes the path.
    void reduceBlueToGreen();

    void setObserver(ModelObserver* o) { observer_ = o; }

private:
    void notify(int i);

    std::array<Rgb, cellCount> cells_;
    std::array<std::uint8_t, cellCount> borders_;
    ModelObserver* observer_ = nullptr;
};

} // namespace disctrace
