#pragma once
#include "grid/cellgrid.h"
#include "grid/edgecells.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The undo history of the image. Each step stands for the image before and
// after one change, so whatever a run painted between two changes comes
// back with the change it preceded. A new change drops the steps that were
// undone.
//
// The history keeps one image, the one after the last step done, and each
// step only the cells that differ: from the image after the step before it
// to the image before it (what a run painted, or a reload), and from that to
// the image after it. So a step costs its changed cells, never a copy of
// the image, and putting an image back costs the cells it changes plus one
// copy of the image.
class ImageHistory {
public:
    // Past either bound the oldest steps go.
    static constexpr std::size_t maxSteps = 4096;
    static constexpr std::size_t maxBytes = std::size_t(64) << 20;

    void record(const EdgeCells& before, const EdgeCells& after, std::optional<NameChange> name = std::nullopt);
    // What to put back, or none when there is nothing to undo or redo.
    std::optional<HistoryState> undo();
    std::optional<HistoryState> redo();
    void clear();

    std::size_t undoSteps() const { return done_; }
    std::size_t redoSteps() const { return steps_.size() - done_; }
    // What the history holds: its steps with their cells and names, and the
    // image it keeps, by the capacity of each buffer.
    std::size_t byteCount() const;

private:
    // How one image becomes another: at the same size, the cells that flip;
    // at another size, both images whole. A set of cells is kept as its
    // indices while that is smaller than a bit per cell of the image.
    class Change {
    public:
        Change() = default; // the image stays as it is
        Change(const EdgeCells& from, const EdgeCells& to);
        void forward(EdgeCells& image) const;
        void backward(EdgeCells& image) const;
        std::size_t heapBytes() const { return cells_.capacity() * sizeof(std::uint32_t); }

    private:
        GridSize from_;
        GridSize to_;
        // The flips; or at another size, the cells of "from" then those of "to".
        std::vector<std::uint32_t> cells_;
        std::uint32_t toStart_ = 0;
        bool fromBits_ = false; // the flips, or the cells of "from", as bits
        bool toBits_ = false;
    };
    struct Step {
        Change sinceLast; // from the image after the step before (none for the oldest)
        Change change;
        std::unique_ptr<NameChange> name;
    };
    static std::size_t bytesOf(const Step& step);
    void dropOldest();
    void dropNewest();

    std::deque<Step> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are in the image
    // After steps_[done_ - 1]; before steps_[0] while none is done.
    EdgeCells image_;
    std::size_t stepBytes_ = 0; // bytesOf every step
};

} // namespace disctrace
