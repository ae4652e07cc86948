#include "grid/cellgrid.h"

#include "grid/observer.h"

#include <algorithm>

namespace disctrace {

CellGrid::CellGrid(GridSize size)
    : size_(size), cells_(std::size_t(size.cellCount()), White),
      borders_(std::size_t(size.cellCount()), 1)
{
    assert(size.isValid());
}

void CellGrid::resize(GridSize size)
{
    if (size == size_) {
        clear();
        return;
    }
    assert(size.isValid());
    size_ = size;
    cells_.assign(std::size_t(size.cellCount()), White);
    borders_.assign(std::size_t(size.cellCount()), 1);
    if (observer_)
        observer_->sizeChanged();
}

void CellGrid::notify(int i) { observer_->cellChanged(i); }

void CellGrid::setBorderWidth(int i, int w)
{
    if (borders_[std::size_t(i)] == w)
        return;
    borders_[std::size_t(i)] = std::uint8_t(w);
    if (observer_)
        observer_->cellChanged(i);
}

void CellGrid::clear()
{
    for (int i = 0, n = cellCount(); i < n; ++i) {
        setBorderWidth(i, 1);
        setState(i, White);
    }
}

void CellGrid::reduceBlueToGreen()
{
    // Two steps per cell, in order: a blue cell never survives, because the
    // first step has made it white before the second looks at it.
    for (int i = 0, n = cellCount(); i < n; ++i) {
        if (cells_[std::size_t(i)] == Blue)
            setState(i, White);
        if (cells_[std::size_t(i)] == DarkGreen || cells_[std::size_t(i)] == Green)
            setState(i, Blue);
    }
}

namespace {

char cellChar(CellState c)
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
    text.reserve(std::size_t(grid.height()) * std::size_t(grid.width() + 1));
    for (int i = 0, n = grid.cellCount(); i < n; ++i) {
        text += cellChar(grid.state(i));
        if (i % grid.width() == grid.width() - 1)
            text += '\n';
    }
    return text;
}

} // namespace disctrace
