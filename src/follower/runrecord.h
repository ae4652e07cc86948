#pragma once
#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <algorithm>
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
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    void include(int row, int col);
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

// Elements kept in blocks of at most 64 KB, so that growing never moves the
// ones already kept: a block is added, or the last one, still small, grows.
// Only the last block may hold less room than a full one. Every byte is
// counted, the blocks' room and the list of blocks alike.
template <class T>
class Blocks {
public:
    // A power of two, so that finding an element is a shift and a mask.
    static constexpr std::size_t perBlock = [] {
        std::size_t n = 1;
        while (2 * n * sizeof(T) <= (std::size_t(64) << 10))
            n *= 2;
        return n;
    }();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& back() const { return (*this)[size_ - 1]; }
    // Room for n more without growing.
    bool hasRoom(std::size_t n = 1) const { return size_ + n <= room_; }
    T& operator[](std::size_t i) { return blocks_[i / perBlock][i % perBlock]; }
    const T& operator[](std::size_t i) const { return blocks_[i / perBlock][i % perBlock]; }
    void push_back(const T& value) { (*this)[size_++] = value; }
    // Fewer elements; the room stays.
    void truncate(std::size_t n) { size_ = std::min(size_, n); }
    void clear() { size_ = 0; }
    // Hands the elements from..to-1 to f as runs in one block: f(first, count, index of first).
    template <class F>
    void forEachRun(std::size_t from, std::size_t to, F f) const
    {
        while (from < to) {
            const std::size_t n = std::min(to, (from / perBlock + 1) * perBlock) - from;
            f(&(*this)[from], n, from);
            from += n;
        }
    }

    // The bytes the next grow() takes: the last block doubled, or a new one.
    std::size_t growthBytes() const
    {
        std::size_t bytes = (grownRoom() - (addsBlock() ? 0 : blockRoom())) * sizeof(T);
        if (addsBlock() && blocks_.size() == blocks_.capacity())
            bytes += std::max<std::size_t>(1, blocks_.capacity()) * sizeof(std::vector<T>);
        return bytes;
    }
    void grow()
    {
        const std::size_t room = grownRoom();
        if (addsBlock()) {
            if (blocks_.size() == blocks_.capacity())
                blocks_.reserve(std::max<std::size_t>(1, 2 * blocks_.capacity()));
            blocks_.emplace_back();
        }
        std::vector<T>& last = blocks_.back();
        const std::size_t before = last.capacity();
        std::vector<T> grown;
        grown.reserve(room);
        grown.assign(last.begin(), last.end());
        grown.resize(room);
        last.swap(grown);
        room_ += room - before;
        bytes_ = countBytes();
    }
    // Gives back the blocks past the last element, which cost no copying.
    void releaseUnused()
    {
        const std::size_t used = (size_ + perBlock - 1) / perBlock;
        if (blocks_.size() <= used)
            return;
        blocks_.resize(used);
        room_ = used == 0 ? 0 : (used - 1) * perBlock + blocks_.back().capacity();
        bytes_ = countBytes();
    }
    // No room at all beyond the elements.
    void shrinkToFit()
    {
        releaseUnused();
        if (!blocks_.empty()) {
            std::vector<T>& last = blocks_.back();
            last.resize(size_ - (blocks_.size() - 1) * perBlock);
            last.shrink_to_fit();
            room_ = size_;
        }
        blocks_.shrink_to_fit();
        bytes_ = countBytes();
    }
    void release()
    {
        std::vector<std::vector<T>>().swap(blocks_);
        size_ = room_ = bytes_ = 0;
    }
    std::size_t byteCount() const { return bytes_; }

private:
    std::size_t blockRoom() const { return blocks_.empty() ? 0 : blocks_.back().capacity(); }
    bool addsBlock() const { return blocks_.empty() || blockRoom() == perBlock; }
    std::size_t grownRoom() const
    {
        if (addsBlock())
            return blocks_.empty() ? std::min<std::size_t>(perBlock, std::max<std::size_t>(1, 64 / sizeof(T)))
                                   : perBlock;
        return std::min(perBlock, 2 * blockRoom());
    }
    std::size_t countBytes() const
    {
        std::size_t bytes = blocks_.capacity() * sizeof(std::vector<T>);
        for (const std::vector<T>& b : blocks_)
            bytes += b.capacity() * sizeof(T);
        return bytes;
    }

    std::vector<std::vector<T>> blocks_; // each holds as many elements as its room
    std::size_t size_ = 0;
    std::size_t room_ = 0;
    std::size_t bytes_ = 0;
};

// The last run, to be watched again: frame 0 is the grid and the disc before
// its first step, then one frame after each step, of nested runs too. A frame
// holds only the cells changed since the frame before, the disc's centre and
// which of the few looks of its rings it has. Copies of the grid, a byte a
// cell, make any frame quick to rebuild; one is taken each time the changes
// since the last reach the grid's cell count, so they cost no more than the
// changes themselves, whatever the size. Everything is kept in blocks that
// are never moved once full, so a step costs what it changed, near the cap
// as at the start; what would go past the cap stops the record.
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
        // A cell's look is its state, kept as a palette entry.
        const std::uint32_t key = lookKey(grid, index);
        // A run paints with a handful of cell looks, in turns: a short search
        // of the palette finds each, and only a new one leaves this path.
        std::uint8_t code = lastCode_;
        if (code >= paletteSize_ || palette_[code] != key) {
            int c = 0;
            while (c < paletteSize_ && palette_[std::size_t(c)] != key)
                ++c;
            if (c == paletteSize_) {
                noteNewCellLook(grid, index);
                return;
            }
            code = lastCode_ = std::uint8_t(c);
        }
        if (!changes_.hasRoom() && !roomForChange())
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

    // Frames are counted and numbered in 64 bits, as the steps are: a long
    // run on a large image may pass 2^31 of them.
    std::int64_t frameCount() const { return std::int64_t(frames_.size()); }
    // The grid and the disc as they were at frame k, 0 <= k < frameCount().
    RunFrame stateAt(std::int64_t k) const;
    Disc discAt(std::int64_t k) const;
    // The cells changed and the ring squares moved or restyled between
    // frames k - 1 and k.
    CellArea changedArea(std::int64_t k) const;

    // Recording stopped at the cap: the frames after it are missing.
    bool isFull() const { return full_; }
    // Every byte the record holds: itself, and all the room of its vectors.
    // Never more than the cap, unless the cap is below the record's own size.
    std::size_t byteCount() const;
    std::size_t capBytes() const { return capBytes_; }

private:
    friend class RunPlayback;

    struct Change {
        std::uint32_t cell : 24; // up to 4096 x 4096 cells
        std::uint32_t code : 8; // in palette_
    };
    // Its changes run from firstChange() to the next frame's first, an
    // index of 48 bits kept in two parts, so that a frame stays 12 bytes.
    struct Frame {
        std::uint32_t changeLow;
        Cell centre;
        std::uint16_t look;
        std::uint16_t changeHigh;
        Frame(std::uint64_t firstChange, Cell at, std::uint16_t lookIndex)
            : changeLow(std::uint32_t(firstChange)), centre(at), look(lookIndex),
              changeHigh(std::uint16_t(firstChange >> 32))
        {
        }
        Frame() : Frame(0, {}, 0) {}
        std::uint64_t firstChange() const { return std::uint64_t(changeHigh) << 32 | changeLow; }
    };
    static_assert(sizeof(Frame) == 12);
    // The changes a record can number.
    static constexpr std::uint64_t maxChanges = std::uint64_t(1) << 48;

    // The look's place among looks_, added if new; none when there is no
    // room for it (the record has stopped).
    std::optional<std::uint16_t> lookOf(const Disc& disc);
    // The cell look's place in the palette; none past 256 of them.
    std::optional<std::uint8_t> paletteCode(std::uint32_t look);
    // noteCell() for a cell look other than the last one noted.
    void noteNewCellLook(const CellGrid& grid, int index);
    // changes_ is full: room for one more, by dropping repeats or growing.
    bool roomForChange();
    // Keeps only the last change of each cell since the last frame; with
    // keepPending the cells stay marked as changed.
    void dropRepeats(bool keepPending);
    void clearPending();
    // The copy of the grid at the last frame, from the last copy and the
    // changes since.
    bool takeCopy();
    std::uint64_t changesEnd(std::int64_t k) const;
    // Whether v may grow by more elements under the cap; it has room for
    // them afterwards. If not, the record stops.
    template <class T>
    bool reserve(std::vector<T>& v, std::size_t more);
    template <class T>
    bool reserve(Blocks<T>& v, std::size_t more);
    // Gives back the room kept from the last record that this one has not
    // used: whole blocks, and the few small vectors' spare room. Nothing
    // large is copied.
    void trimRoom();
    bool fits(std::size_t bytes) const { return byteCount() + bytes <= capBytes_; }
    void stop();
    // Gives the cell the look of this palette code.
    void paint(CellGrid& grid, std::uint32_t cell, std::uint8_t code) const;
    static std::uint32_t lookKey(const CellGrid& grid, int index)
    {
        return std::uint32_t(grid.state(index));
    }

    std::size_t capBytes_;
    bool open_ = false;
    bool full_ = false;
    GridSize size_;
    Blocks<Frame> frames_;
    Blocks<Change> changes_;
    std::vector<Disc> looks_;
    std::size_t lookBytes_ = 0; // what the looks hold beyond their own size
    // A cell has one of a few looks, but any may come.
    std::array<std::uint32_t, 256> palette_{};
    std::uint16_t paletteSize_ = 0;
    std::uint8_t lastCode_ = 0; // the palette's last cell look found
    std::uint64_t lastLookVersion_ = 0; // the disc's look in the last frame
    std::uint64_t framedChanges_ = 0; // changes after this wait for the next frame
    // A bit a cell: changed since the last frame. repeats_ counts the changes
    // of cells already marked.
    std::vector<std::uint64_t> pending_;
    std::size_t repeats_ = 0;
    // The copies, each a palette code a cell, one after another, and the
    // frame each was taken at; the first is frame 0.
    Blocks<std::uint8_t> copies_;
    std::vector<std::int64_t> copyFrames_;
};

} // namespace disctrace
