#include "grid/cellgrid.h"

#include "grid/observer.h"

namespace disctrace {

CellGrid::CellGrid()
{
    cells_.fill(White);
    borders_.fill(1);
}

void CellGrid::notify(int i) { observer_->cellChanged(i); }

void CellGrid::setBorderWidth(int i, int w)
{
    if (borders_[i] == w)
        return;
    borders_[i] = std::uint8_t(w);
    if (observer_)
        observer_->cellChanged(i);
}

void CellGrid::clear()
{
    for (int i = 0; i < cellCount; ++i) {
        setBorderWidth(i, 1);
        setColour(i, White);
    }
}

void CellGrid::reduceBlueToGreen()
{
    // Two steps per cell, in order: a blue cell never survives, because the
    // first step has made it white before the second looks at it.
    for (int i = 0; i < cellCount; ++i) {
        if (cells_[i] == Blue)
            setColour(i, White);
        if (cells_[i] == DarkGreen || cells_[i] == Green)
            setColour(i, Blue);
    }
}

namespace {

char cellChar(Rgb c)
{
    if (c == Blue)
        return 'B';
    if (c == Green)
        return 'g';
    if (c == DarkGreen)
        return 'D';
    return '.';
}

} // namespace

std::string gridText(const CellGrid& grid)
{
    std::string text;
    text.reserve(CellGrid::rowCount * (CellGrid::columnCount + 1));
    for (int i = 0; i < CellGrid::cellCount; ++i) {
        text += cellChar(grid.colour(i));
        if (i % CellGrid::columnCount == CellGrid::columnCount - 1)
            text += '\n';
    }
    return text;
}

} // namespace disctrace
