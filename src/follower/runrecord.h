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
// which of the few looks of its rings it has. Copies of the grid, a byte a
// cell, make any frame quick to rebuild; one is taken each time the changes
// since the last reach the grid's cell count, so they cost no more than the
// changes themselves, whatever the size.
class RunRecord {
public:
    static constexpr std::size_t defaultCapBytes = std::size_t(64) << 20;

    explicit RunRecord(std::size_t capBytes = defaultCapBytes);

    // A new record whose frame 0 is this; none at all (and full) when even
    // that does not fit under the cap.
    void begin(const CellGrid& grid, const Disc& disc);
    // No more frames until the next begin(). The record then holds no more
    // room than its frames take.
    void finish();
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
        if (code >= paletteSize_ || palette_[code] != colour) {
            int c = 0;
            while (c < paletteSize_ && palette_[std::size_t(c)] != colour)
                ++c;
            if (c == paletteSize_) {
                noteNewColour(grid, index);
                return;
            }
            code = lastCode_ = std::uint8_t(c);
        }
        if (changes_.size() == changes_.capacity() && !roomForChange())
            return;
        // A cell changed twice since the last frame is kept twice for now,
        // and once when the frame ends.
        std::uint64_t& word = pending_[std::size_t(index) >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (index & 63);
        if (word & bit)
            ++repeats_;
        word |= bit;
        changes_.push_back({std::uint32_t(index), code});
    }
    // A step has ended: the next frame, its cells those noted since the
    // last one.
    void endStep(const Disc& disc);

    int frameCount() const { return int(frames_.size()); }
    // The grid and the disc as they were at frame k, 0 <= k < frameCount().
    RunFrame stateAt(int k) const;
    Disc discAt(int k) const;
    // The cells changed and the ring squares moved or restyled between
    // frames k - 1 and k.
    CellArea changedArea(int k) const;

    // Recording stopped at the cap: the frames after it are missing.
    bool isFull() const { return full_; }
    // Every byte the record holds: itself, and all the room of its vectors.
    // Never more than the cap, unless the cap is below the record's own size.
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

    // The look's place among looks_, added if new; none when there is no
    // room for it (the record has stopped).
    std::optional<std::uint16_t> lookOf(const Disc& disc);
    // The colour's place in the palette; none past 256 colours.
    std::optional<std::uint8_t> colourCode(std::uint32_t look);
    // noteCell() for a colour other than the last one noted.
    void noteNewColour(const CellGrid& grid, int index);
    // changes_ is full: room for one more, by dropping repeats or growing.
    bool roomForChange();
    // Keeps only the last change of each cell since the last frame; with
    // keepPending the cells stay marked as changed.
    void dropRepeats(bool keepPending);
    void clearPending();
    // The copy of the grid at the last frame, from the last copy and the
    // changes since.
    bool takeCopy();
    std::uint32_t changesEnd(int k) const;
    // Whether v may grow by more elements under the cap; it has room for
    // them afterwards. If not, the record stops.
    template <class T>
    bool reserve(std::vector<T>& v, std::size_t more);
    template <class T>
    std::size_t grownCapacity(const std::vector<T>& v, std::size_t needed) const;
    // Gives back the room the vectors hold beyond their elements.
    void trimRoom();
    bool fits(std::size_t bytes) const { return byteCount() + bytes <= capBytes_; }
    void stop();
    static std::uint32_t lookKey(const CellGrid& grid, int index)
    {
        return grid.colour(index) | (std::uint32_t(grid.borderWidth(index)) << 24);
    }

    std::size_t capBytes_;
    bool open_ = false;
    bool full_ = false;
    GridSize size_;
    std::vector<Frame> frames_;
    std::vector<Change> changes_;
    std::vector<Disc> looks_;
    // A cell has one of a few looks, but any may come.
    std::array<std::uint32_t, 256> palette_{};
    std::uint16_t paletteSize_ = 0;
    std::uint8_t lastCode_ = 0; // the palette's last colour found
    std::uint64_t lastLookVersion_ = 0; // the disc's look in the last frame
    std::uint32_t framedChanges_ = 0; // changes after this wait for the next frame
    // A bit a cell: changed since the last frame. repeats_ counts the changes
    // of cells already marked.
    std::vector<std::uint64_t> pending_;
    std::size_t repeats_ = 0;
    // The copies, each a palette code a cell, one after another, and the
    // frame each was taken at; the first is frame 0.
    std::vector<std::uint8_t> copies_;
    std::vector<int> copyFrames_;
};

} // namespace disctrace
