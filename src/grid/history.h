#pragma once
#include "grid/cellgrid.h"
#include "grid/edgecells.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace disctrace {

EdgeCells edgeCellsOf(const CellGrid& grid);
// Puts the image back as a reload shows it: every cell white, the edge
// cells blue, at the image's size.
void drawEdgeCells(CellGrid& grid, const EdgeCells& image);

// A change of the image's name (Clear and Reduce Blue to Green empty it).
struct NameChange {
    std::string from;
    std::string to;
};

// What an undo or redo puts back: the image, and the change of name that
// takes the step's name back (undo) or sets it again (redo).
struct HistoryState {
    EdgeCells image;
    std::optional<NameChange> name; // none: the step left the name alone
};

// The undo history of the image. Each step keeps the image before and after
// one change, so whatever a run painted between two changes comes back with
// the change it preceded. A new change drops the steps that were undone.
class ImageHistory {
public:
    // The oldest steps are dropped past this; 4096 steps take about 750 KB.
    static constexpr std::size_t maxSteps = 4096;

    void record(const EdgeCells& before, const EdgeCells& after, std::optional<NameChange> name = std::nullopt);
    // What to put back, or none when there is nothing to undo or redo.
    std::optional<HistoryState> undo();
    std::optional<HistoryState> redo();
    void clear();

    std::size_t undoSteps() const { return done_; }
    std::size_t redoSteps() const { return steps_.size() - done_; }

private:
    struct Step {
        EdgeCells before;
        EdgeCells after;
        std::optional<NameChange> name;
    };
    std::deque<Step> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are in the image
};

} // namespace disctrace
