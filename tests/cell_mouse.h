#pragma once
// The mouse on the canvas as the session takes it, in cells: each position
// is a cell (row, col), and while a button is held a move crosses the cells
// on the straight line from the last position, one a row or column, as the
// window's hit test would report them for a drag across them. A position
// off the image hits no cell, as over the canvas's margin, and so does one
// over a cell's corner (hits false), outside the disc inscribed in it.
#include "session/session.h"

#include <Qt>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace disctrace::testing {

class CellMouse {
public:
    explicit CellMouse(Session& session) : session_(session) {}

    void press(Qt::MouseButton button, int row, int col, bool hits = true)
    {
        // A new stroke's first position crosses nothing.
        if (!session_.pen())
            last_.reset();
        const std::vector<int> crossed = crossedTo(row, col);
        session_.mousePress(button, crossed, reported(row, col, hits));
    }
    void move(int row, int col, bool hits = true)
    {
        const std::vector<int> crossed = crossedTo(row, col);
        session_.mouseMove(crossed, reported(row, col, hits));
    }
    void release() { session_.mouseRelease(); }

private:
    struct Place {
        int row = 0;
        int col = 0;
    };
    int cellAt(int row, int col) const
    {
        const CellGrid& grid = session_.tracer().grid();
        if (row < 0 || col < 0 || row >= grid.height() || col >= grid.width())
            return -1;
        return row * grid.width() + col;
    }
    std::vector<int> crossedTo(int row, int col) const
    {
        std::vector<int> crossed;
        if (!session_.pen() || !last_)
            return crossed;
        const int dRow = row - last_->row, dCol = col - last_->col;
        const int steps = std::max(std::abs(dRow), std::abs(dCol));
        for (int k = 1; k < steps; ++k)
            crossed.push_back(cellAt(last_->row + int(std::lround(double(k) * dRow / steps)),
                                     last_->col + int(std::lround(double(k) * dCol / steps))));
        return crossed;
    }
    Hit reported(int row, int col, bool hits)
    {
        last_ = Place{row, col};
        return {row, col, hits ? cellAt(row, col) : -1};
    }

    Session& session_;
    std::optional<Place> last_;
};

} // namespace disctrace::testing
