#pragma once
#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace disctrace {

// The grid and the disc as one frame of a record shows them; neither has an
// observer.
struct RunFrame {
    CellGrid grid;
    Disc disc;
};

// Rows and columns of cells, bounds included; it may reach past the image,
// where the ring squares stand around a disc outside it.
struct CellArea {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    bool isEmpty() const { return bottom < top || right < left; }
    void include(int row, int col);
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

// The last run, to be watched again: frame 0 is the grid and the disc before
// its first step, then one frame after each step, of nested runs too. A frame
// holds only the cells changed since the frame before, the disc's centre and
// which of the few looks of its rings it has; every so many frames a copy of
// the grid makes any frame quick to rebuild.
class RunRecord {
public:
    static constexpr std::size_t defaultCapBytes = std::size_t(64) << 20;
    // Frames between two copies of the grid.
    static constexpr int checkpointInterval = 128;

    explicit RunRecord(std::size_t capBytes = defaultCapBytes);

    // A new record whose frame 0 is this.
    void begin(const CellGrid& grid, const Disc& disc);
    // No more frames until the next begin().
    void finish() { open_ = false; }
    bool isOpen() const { return open_; }
    // A cell of the grid has changed since the last frame; it now holds this.
    // Inline: it runs for every cell a step paints.
    void noteCell(const CellGrid& grid, int index)
    {
        if (!open_)
            return;
        // A cell's look is its colour and its border width, kept as one
        // palette entry: the colour in the low 24 bits, the width above.
        const std::uint32_t colour = lookKey(grid, index);
        // A run paints with a handful of colours, in turns: a short search
        // of the palette finds each, and only a new one leaves this path.
        std::uint8_t code = lastCode_;
        if (code >= palette_.size() || palette_[code] != colour) {
            code = 0;
            while (code < palette_.size() && palette_[code] != colour)
                ++code;
            if (code == palette_.size()) {
                noteNewColour(grid, index);
                return;
            }
            lastCode_ = code;
        }
        const Change change{std::uint32_t(index), code};
        // No room test here: a frame holds at most one change per cell, and
        // endStep() tests them with the frame.
        std::int32_t& slot = slots_[std::size_t(index)];
        if (slot >= 0) {
            changes_[std::size_t(slot)] = change;
            return;
        }
        slot = std::int32_t(changes_.size());
        changes_.push_back(change);
    }
    // A step has ended: the next frame.
    void endStep(const CellGrid& grid, const Disc& disc);

    int frameCount() const { return int(frames_.size()); }
    // The grid and the disc as they were at frame k, 0 <= k < frameCount().
    RunFrame stateAt(int k) const;
    Disc discAt(int k) const;
    // The cells changed and the ring squares moved or restyled between
    // frames k - 1 and k.
    CellArea changedArea(int k) const;

    // Recording stopped at the cap: the frames after it are missing.
    bool isFull() const { return full_; }
    // The bytes the record's frames, changes, looks and grid copies take.
    std::size_t byteCount() const;
    std::size_t capBytes() const { return capBytes_; }

private:
    struct Change {
        std::uint32_t cell : 24; // up to 4096 x 4096 cells
        std::uint32_t colour : 8; // in palette_
    };
    struct Frame {
        std::uint32_t firstChange; // its changes run to the next frame's first
        Cell centre;
        std::uint16_t look;
    };

    std::uint16_t lookOf(const Disc& disc);
    // The colour's place in the palette; none past 256 colours.
    std::optional<std::uint8_t> colourCode(std::uint32_t look);
    // noteCell() for a colour other than the last one noted.
    void noteNewColour(const CellGrid& grid, int index);
    std::uint32_t changesEnd(int k) const;
    // Whether the record may grow by this much; if not, it stops.
    bool roomFor(std::size_t bytes);
    void stop();
    void clearSlots();

    std::size_t capBytes_;
    bool open_ = false;
    bool full_ = false;
    std::vector<Frame> frames_;
    std::vector<Change> changes_;
    std::vector<Disc> looks_;
    static std::uint32_t lookKey(const CellGrid& grid, int index)
    {
        return grid.colour(index) | (std::uint32_t(grid.borderWidth(index)) << 24);
    }
    std::vector<std::uint32_t> palette_; // a cell has one of a few looks, but any may come
    std::vector<CellGrid> checkpoints_; // frames 0, interval, 2 * interval, ...
    std::uint8_t lastCode_ = 0; // the palette's last colour found
    std::uint64_t lastLookVersion_ = 0; // the disc's look in the last frame
    std::uint32_t framedChanges_ = 0; // changes after this wait for the next frame
    // Where a cell's change since the last frame is among changes_, or -1:
    // a cell painted twice in a step is kept once.
    std::vector<std::int32_t> slots_;
    std::size_t checkpointBytes_ = 0; // one copy of the grid
};

} // namespace disctrace
