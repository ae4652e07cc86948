#pragma once
#include "grid/gridsize.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

// An image as its file stores it: its size, and which cells are edge cells,
// by cell index (row * width + column).
class EdgeCells {
public:
    EdgeCells() : EdgeCells(GridSize{}) {}
    explicit EdgeCells(GridSize size);

    GridSize size() const { return size_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    int cellCount() const { return size_.cellCount(); }

    bool test(int index) const { return (words_[std::size_t(index) >> 6] >> (index & 63)) & 1u; }
    void set(int index, bool on = true)
    {
        const std::uint64_t bit = std::uint64_t(1) << (index & 63);
        if (on)
            words_[std::size_t(index) >> 6] |= bit;
        else
            words_[std::size_t(index) >> 6] &= ~bit;
    }
    // Cells word * 64 to word * 64 + 63 at once, cell word * 64 the lowest
    // bit; bits past the last cell must be 0.
    void setWord(std::size_t word, std::uint64_t bits) { words_[word] = bits; }
    // Sets cells first to first + 63 where bits has a 1, cell first the
    // lowest bit; bits past the last cell must be 0.
    void setBits(std::size_t first, std::uint64_t bits)
    {
        const std::size_t word = first >> 6;
        const unsigned shift = unsigned(first & 63);
        words_[word] |= bits << shift;
        if (shift != 0 && (bits >> (64 - shift)) != 0)
            words_[word + 1] |= bits >> (64 - shift);
    }
    bool none() const;
    std::size_t count() const;
    // The edge cells' indices, ascending.
    std::vector<int> indices() const;
    // f(index) for each edge cell, ascending, without a list of them.
    template <class F>
    void forEachIndex(F&& f) const
    {
        for (std::size_t k = 0; k < words_.size(); ++k)
            for (std::uint64_t w = words_[k]; w != 0; w &= w - 1)
                f(int(k * 64 + std::size_t(std::countr_zero(w))));
    }
    // The bits, 64 cells a word, cell 0 the lowest bit of the first.
    const std::vector<std::uint64_t>& words() const { return words_; }

    friend bool operator==(const EdgeCells&, const EdgeCells&) = default;

private:
    GridSize size_;
    std::vector<std::uint64_t> words_;
};

} // namespace disctrace
