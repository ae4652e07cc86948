#pragma once
#include "grid/cellgrid.h"

#include <bitset>
#include <cstddef>
#include <deque>
#include <optional>

namespace disctrace {

// An image as its file stores it: which cells are edge cells.
using EdgeCells = std::bitset<CellGrid::cellCount>;

EdgeCells edgeCellsOf(const CellGrid& grid);
// Puts the image back as a reload shows it: every cell white, the edge
// cells blue.
void drawEdgeCells(CellGrid& grid, const EdgeCells& image);

// The undo history of the image. Each step keeps the image before and after
// one change, so whatever a run painted between two changes comes back with
// the change it preceded. A new change drops the steps that were undone.
class ImageHistory {
public:
    // The oldest steps are dropped past this; 4096 steps take about 450 KB.
    static constexpr std::size_t maxSteps = 4096;

    void record(const EdgeCells& before, const EdgeCells& after);
    // The image to put back, or none when there is nothing to undo or redo.
    std::optional<EdgeCells> undo();
    std::optional<EdgeCells> redo();
    void clear();

    std::size_t undoSteps() const { return done_; }
    std::size_t redoSteps() const { return steps_.size() - done_; }

private:
    struct Step {
        EdgeCells before;
        EdgeCells after;
    };
    std::deque<Step> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are in the image
};

} // namespace disctrace
