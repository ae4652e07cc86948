#include "grid/history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace disctrace {

EdgeCells edgeCellsOf(const CellGrid& grid)
{
    EdgeCells image(grid.size());
    const std::span<const CellState> states = grid.states();
    const auto* bytes = reinterpret_cast<const unsigned char*>(states.data());
    const std::size_t n = states.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // A cell is an edge cell by its lowest bit: eight cells' bits are
        // gathered into one byte by a multiplication, which moves the bit of
        // byte k to bit 56 + k, so that a 4096 x 4096 image costs a few
        // milliseconds, not tens.
        constexpr std::uint64_t lowBits = 0x0101010101010101u;
        constexpr std::uint64_t gather = 0x0102040810204080u;
        for (; i + 64 <= n; i += 64) {
            std::uint64_t word = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                std::uint64_t eight;
                std::memcpy(&eight, bytes + i + k * 8, sizeof eight);
                word |= (((eight & lowBits) * gather) >> 56) << (k * 8);
            }
            image.setWord(i / 64, word);
        }
    }
    for (; i < n; ++i)
        if (bytes[i] & 1u)
            image.set(int(i));
    return image;
}

void drawEdgeCells(CellGrid& grid, const EdgeCells& image)
{
    if (grid.size() != image.size()) {
        grid.resize(image.size());
        grid.paintBlue(image);
        return;
    }
    // Only the cells that differ are set, so that putting back an image
    // that differs in a few cells is a pass over the memory, not a change
    // of every drawn cell twice, each told to the observer.
    const std::span<const CellState> states = grid.states();
    const std::vector<std::uint64_t>& words = image.words();
    const std::size_t n = states.size();
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::size_t first = w * 64;
        const std::size_t end = std::min(n, first + 64);
        if (words[w] == 0) {
            std::uint64_t any = 0;
            for (std::size_t i = first; i + 8 <= end; i += 8) {
                std::uint64_t eight;
                std::memcpy(&eight, states.data() + i, sizeof eight);
                any |= eight;
            }
            for (std::size_t i = first + (end - first) / 8 * 8; i < end; ++i)
                any |= states[i];
            if (any == 0)
                continue;
        }
        for (std::size_t i = first; i < end; ++i)
            grid.setState(int(i), (words[w] >> (i - first)) & 1u ? Blue : White);
    }
}

namespace {

// A set of cells given as 64-bit words of bits, stored as indices or as
// 32-bit words of bits, whichever is smaller.
struct CellSetForm {
    std::size_t count = 0;    // cells in the set
    std::size_t bitWords = 0; // 32-bit words for a bit per cell

    template <class Word>
    CellSetForm(int cellCount, std::size_t words, Word word) : bitWords((std::size_t(cellCount) + 31) / 32)
    {
        for (std::size_t k = 0; k < words; ++k)
            count += std::size_t(std::popcount(word(k)));
    }
    bool bits() const { return count > bitWords; }
    std::size_t length() const { return bits() ? bitWords : count; }

    template <class Word>
    void append(std::vector<std::uint32_t>& out, std::size_t words, Word word) const
    {
        if (bits()) {
            for (std::size_t k = 0; k < bitWords; ++k)
                out.push_back(std::uint32_t(word(k / 2) >> (k % 2 * 32)));
            return;
        }
        for (std::size_t k = 0; k < words; ++k)
            for (std::uint64_t w = word(k); w != 0; w &= w - 1)
                out.push_back(std::uint32_t(k * 64 + std::size_t(std::countr_zero(w))));
    }
};

template <class Visit>
void visitCells(const std::uint32_t* first, const std::uint32_t* last, bool bits, Visit visit)
{
    if (!bits) {
        for (const std::uint32_t* p = first; p != last; ++p)
            visit(int(*p));
        return;
    }
    for (const std::uint32_t* p = first; p != last; ++p)
        for (std::uint32_t w = *p; w != 0; w &= w - 1)
            visit(int(std::size_t(p - first) * 32 + std::size_t(std::countr_zero(w))));
}

// The heap a string holds beyond its own object.
std::size_t heapOf(const std::string& s)
{
    static const std::size_t inPlace = std::string().capacity();
    return s.capacity() > inPlace ? s.capacity() + 1 : 0;
}

} // namespace

ImageHistory::Change::Change(const EdgeCells& from, const EdgeCells& to) : from_(from.size()), to_(to.size())
{
    const std::vector<std::uint64_t>& a = from.words();
    const std::vector<std::uint64_t>& b = to.words();
    if (from_ == to_) {
        auto flips = [&](std::size_t k) { return a[k] ^ b[k]; };
        const CellSetForm form(from.cellCount(), a.size(), flips);
        cells_.reserve(form.length());
        form.append(cells_, a.size(), flips);
        fromBits_ = form.bits();
        return;
    }
    auto inFrom = [&](std::size_t k) { return a[k]; };
    auto inTo = [&](std::size_t k) { return b[k]; };
    const CellSetForm fromForm(from.cellCount(), a.size(), inFrom);
    const CellSetForm toForm(to.cellCount(), b.size(), inTo);
    cells_.reserve(fromForm.length() + toForm.length());
    fromForm.append(cells_, a.size(), inFrom);
    toStart_ = std::uint32_t(cells_.size());
    toForm.append(cells_, b.size(), inTo);
    fromBits_ = fromForm.bits();
    toBits_ = toForm.bits();
}

void ImageHistory::Change::forward(EdgeCells& image) const
{
    if (from_ == to_) {
        backward(image); // flips are their own undoing
        return;
    }
    image = EdgeCells(to_);
    visitCells(cells_.data() + toStart_, cells_.data() + cells_.size(), toBits_, [&](int i) { image.set(i); });
}

void ImageHistory::Change::backward(EdgeCells& image) const
{
    if (from_ == to_) {
        visitCells(cells_.data(), cells_.data() + cells_.size(), fromBits_,
                   [&](int i) { image.set(i, !image.test(i)); });
        return;
    }
    image = EdgeCells(from_);
    visitCells(cells_.data(), cells_.data() + toStart_, fromBits_, [&](int i) { image.set(i); });
}

std::size_t ImageHistory::bytesOf(const Step& step)
{
    std::size_t bytes = sizeof(Step) + step.sinceLast.heapBytes() + step.change.heapBytes();
    if (step.name)
        bytes += sizeof(NameChange) + heapOf(step.name->from) + heapOf(step.name->to);
    return bytes;
}

std::size_t ImageHistory::byteCount() const
{
    return stepBytes_ + image_.words().capacity() * sizeof(std::uint64_t);
}

void ImageHistory::record(const EdgeCells& before, const EdgeCells& after, std::optional<NameChange> name)
{
    while (steps_.size() > done_)
        dropNewest();
    Step step;
    if (done_ > 0)
        step.sinceLast = Change(image_, before);
    step.change = Change(before, after);
    if (name)
        step.name = std::make_unique<NameChange>(std::move(*name));
    stepBytes_ += bytesOf(step);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    image_ = EdgeCells(after); // a buffer of its own size, whatever the last one held
    while (steps_.size() > 1 && (steps_.size() > maxSteps || byteCount() > maxBytes))
        dropOldest();
}

void ImageHistory::dropNewest()
{
    stepBytes_ -= bytesOf(steps_.back());
    steps_.pop_back();
}

void ImageHistory::dropOldest()
{
    stepBytes_ -= bytesOf(steps_.front());
    steps_.pop_front();
    --done_;
    // The oldest step is undone onto the image before it: nothing came
    // before that.
    Change& first = steps_.front().sinceLast;
    stepBytes_ -= first.heapBytes();
    first = Change();
}

std::optional<HistoryState> ImageHistory::undo()
{
    if (done_ == 0)
        return std::nullopt;
    const Step& step = steps_[--done_];
    step.change.backward(image_);
    HistoryState state{image_, std::nullopt};
    if (step.name)
        state.name = NameChange{step.name->to, step.name->from};
    step.sinceLast.backward(image_);
    return state;
}

std::optional<HistoryState> ImageHistory::redo()
{
    if (done_ == steps_.size())
        return std::nullopt;
    const Step& step = steps_[done_++];
    step.sinceLast.forward(image_);
    step.change.forward(image_);
    HistoryState state{image_, std::nullopt};
    if (step.name)
        state.name = *step.name;
    return state;
}

void ImageHistory::clear()
{
    steps_ = std::deque<Step>();
    done_ = 0;
    image_ = EdgeCells();
    stepBytes_ = 0;
}

} // namespace disctrace
