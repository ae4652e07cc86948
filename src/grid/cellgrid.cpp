/*
 * Carries out the changes that touch the whole image at once, while the header's inline setState()
 * makes those of one cell. Each takes one of two routes. It may go through setState(), so that the
 * hash and the observer hear of every cell that changes, or write the memory directly and account
 * for the change itself. On the direct route changes_ must still rise, and an attached hash must
 * be rebuilt once cells_ and size_ agree again.
 */
#include "grid/cellgrid.h"

#include "grid/observer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace disctrace {

CellGrid::Cells CellGrid::whiteCells(GridSize size)
{
    // Nothing fills the array here: its zeroed bytes read as white only because White is 0.
    static_assert(White == 0);
    return Cells(std::size_t(size.cellCount()));
}

CellGrid::CellGrid(GridSize size) : size_(size), cells_(whiteCells(size)) { assert(size.isValid()); }

// The observer, the hash and the change count are left at their defaults, so a copy reports to
// nobody.
CellGrid::CellGrid(const CellGrid& other) : size_(other.size_), cells_(whiteCells(other.size_))
{
    std::memcpy(cells_.get(), other.cells_.get(), std::size_t(size_.cellCount()));
}

CellGrid& CellGrid::operator=(const CellGrid& other)
{
    if (this != &other) {
        // Equal sizes reuse the memory already held; otherwise both members change before the copy
        // below, which counts its bytes by size_.
        if (size_ != other.size_) {
            cells_ = whiteCells(other.size_);
            size_ = other.size_;
        }
        std::memcpy(cells_.get(), other.cells_.get(), std::size_t(size_.cellCount()));
        takeNewImage();
    }
    return *this;
}

// The white cells are made before the exchange takes the old ones, so the other grid is left with
// a full array that matches its unchanged size.
CellGrid::CellGrid(CellGrid&& other)
    : size_(other.size_), cells_(std::exchange(other.cells_, whiteCells(other.size_)))
{
    other.takeNewImage();
}

CellGrid& CellGrid::operator=(CellGrid&& other)
{
    if (this != &other) {
        size_ = other.size_;
        cells_ = std::exchange(other.cells_, whiteCells(other.size_));
        other.takeNewImage();
        takeNewImage();
    }
    return *this;
}

// Too much may have changed to tell cell by cell, so the hash starts afresh from the grid. The
// observer isn't called here; resize() tells it separately.
void CellGrid::takeNewImage()
{
    ++changes_;
    if (hash_)
        hash_->rebuild(*this);
}

void CellGrid::notify(int i, CellState was) { observer_->cellChangedFrom(i, was); }

void CellGrid::setHash(GridHash* hash)
{
    hash_.set(hash);
    if (hash)
        hash->rebuild(*this);
}

void CellGrid::resize(GridSize size)
{
    // At the same size an observer hears of each cell that turns white, not of a new size.
    if (size == size_) {
        clear();
        return;
    }
    assert(size.isValid());
    cells_ = {}; // the old cells go before the new ones come
    cells_ = whiteCells(size);
    size_ = size;
    takeNewImage();
    if (observer_)
        observer_->sizeChanged();
}

void CellGrid::clear()
{
    // With nobody to tell of each cell, fresh white memory is quicker than
    // a pass over the old.
    if (!observer_ && !hash_) {
        cells_ = {};
        cells_ = whiteCells(size_);
        ++changes_;
        return;
    }
    for (int i = 0, n = cellCount(); i < n; ++i)
        setState(i, White);
}

void CellGrid::paintBlue(const EdgeCells& cells)
{
    assert(cells.size() == size_ || cells.none());
    // The fast path puts cell k of eight in byte k counted from the low end, which matches memory
    // order only on a little-endian machine.
    if (observer_ || hash_ || std::endian::native != std::endian::little) {
        cells.forEachIndex([this](int i) { setState(i, Blue); });
        return;
    }
    // A byte of bits as eight cells, Blue in each byte whose bit is set.
    static constexpr std::array<std::uint64_t, 256> spread = [] {
        // For b = 5, bits 0 and 2 are set, so t[5] is 0x10001: Blue in bytes 0 and 2.
        std::array<std::uint64_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned k = 0; k < 8; ++k)
                if ((b >> k) & 1u)
                    t[b] |= std::uint64_t(Blue) << (8 * k);
        return t;
    }();
    static_assert(Blue == 1, "a cell's mask is its Blue byte times 0xff");
    unsigned char* out = reinterpret_cast<unsigned char*>(cells_.get());
    const std::size_t count = std::size_t(cellCount());
    const std::vector<std::uint64_t>& words = cells.words();
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::size_t at = w * 64;
        for (std::uint64_t bits = words[w]; bits != 0; bits >>= 8, at += 8) {
            const unsigned byte = unsigned(bits & 0xffu);
            if (byte == 0)
                continue;
            // With 25 cells the last byte starts at 24, and an eight-byte write would run past the
            // end. Each set bit is written, so cells must hold none beyond the count.
            if (at + 8 > count) { // the last cells, fewer than eight
                for (unsigned k = 0; k < 8; ++k)
                    if ((byte >> k) & 1u)
                        out[at + k] = Blue;
                continue;
            }
            const std::uint64_t blue = spread[byte];
            std::uint64_t eight = 0;
            std::memcpy(&eight, out + at, sizeof eight);
            // For blue = 0x10001 the mask is 0xff00ff, so only those two cells are emptied and
            // made Blue; the other six keep their state.
            eight = (eight & ~(blue * 0xffu)) | blue;
            std::memcpy(out + at, &eight, sizeof eight);
        }
    }
    ++changes_;
}

void CellGrid::reduceBlueToGreen()
{
    // Two steps per cell, in order: a blue cell never survives, because the
    // first step has made it white before the second looks at it.
    for (int i = 0, n = cellCount(); i < n; ++i) {
        if (cells_[std::size_t(i)] == Blue)
            setState(i, White);
        // In the other order a green cell would turn blue and then white, and the path would be
        // lost.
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
    // One more than the width for each row's line end: 20 x 20 cells take 420 characters.
    text.reserve(std::size_t(grid.height()) * std::size_t(grid.width() + 1));
    for (int i = 0, n = grid.cellCount(); i < n; ++i) {
        text += cellChar(grid.state(i));
        if (i % grid.width() == grid.width() - 1)
            text += '\n';
    }
    return text;
}

} // namespace disctrace
