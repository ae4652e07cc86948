#include "grid/cellgrid.h"

#include "grid/observer.h"


namespace disctrace {

CellGrid::CellGrid()
{
    cells_.fill(White);
    borders_.fill(1);
}

void CellGrid::rc(std::int16_t i)
{
    // C++ division truncates toward zero, as the index arithmetic expects.
    rcRow = std::int16_t(i / 20);
    rcCol = std::int16_t(i % 20);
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

void CellGrid::cleartowhite()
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

} // namespace disctrace
