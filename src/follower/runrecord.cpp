#include "follower/runrecord.h"

#include <algorithm>

namespace disctrace {

void CellArea::include(int row, int col)
{
    if (isEmpty()) {
        *this = {row, col, row, col};
        return;
    }
    top = std::min(top, row);
    left = std::min(left, col);
    bottom = std::max(bottom, row);
    right = std::max(right, col);
}

RunRecord::RunRecord(std::size_t capBytes) : capBytes_(capBytes) {}

void RunRecord::clearSlots()
{
    for (std::size_t i = framedChanges_; i < changes_.size(); ++i)
        slots_[changes_[i].cell] = -1;
}

void RunRecord::begin(const CellGrid& grid, const Disc& disc)
{
    clearSlots();
    frames_.clear();
    changes_.clear();
    looks_.clear();
    palette_.clear();
    checkpoints_.clear();
    slots_.assign(std::size_t(grid.cellCount()), -1);
    checkpointBytes_ = sizeof(CellGrid) + std::size_t(grid.cellCount()) * (sizeof(Rgb) + 1);
    framedChanges_ = 0;
    lastLookVersion_ = 0;
    full_ = false;
    open_ = true;
    checkpoints_.push_back(grid);
    checkpoints_.back().setObserver(nullptr);
    frames_.push_back({0, disc.centre(), lookOf(disc)});
}

std::size_t RunRecord::byteCount() const
{
    return sizeof(*this) + frames_.size() * sizeof(Frame) + changes_.size() * sizeof(Change)
           + looks_.size() * sizeof(Disc) + palette_.size() * sizeof(std::uint32_t) + slots_.size() * sizeof(std::int32_t)
           + checkpoints_.size() * checkpointBytes_;
}

bool RunRecord::roomFor(std::size_t bytes)
{
    if (byteCount() + bytes <= capBytes_)
        return true;
    stop();
    return false;
}

void RunRecord::stop()
{
    // The frames so far stay whole; what the step under way changed goes.
    clearSlots();
    changes_.resize(framedChanges_);
    full_ = true;
    open_ = false;
}

void RunRecord::noteNewColour(const CellGrid& grid, int index)
{
    const std::optional<std::uint8_t> colour = colourCode(lookKey(grid, index));
    if (!colour) {
        stop(); // past 256 colours a cell can't be named
        return;
    }
    lastCode_ = *colour;
    noteCell(grid, index);
}

std::optional<std::uint8_t> RunRecord::colourCode(std::uint32_t colour)
{
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == colour)
            return std::uint8_t(i);
    if (palette_.size() > 0xff)
        return std::nullopt;
    palette_.push_back(colour);
    return std::uint8_t(palette_.size() - 1);
}

std::uint16_t RunRecord::lookOf(const Disc& disc)
{
    // Mostly the look of the frame before; a run has only a handful.
    if (!frames_.empty() && disc.lookVersion() == lastLookVersion_)
        return frames_.back().look;
    lastLookVersion_ = disc.lookVersion();
    if (!frames_.empty() && looks_[frames_.back().look].looksLike(disc))
        return frames_.back().look;
    for (std::size_t i = 0; i < looks_.size(); ++i)
        if (looks_[i].looksLike(disc))
            return std::uint16_t(i);
    looks_.push_back(disc);
    looks_.back().setObserver(nullptr);
    return std::uint16_t(looks_.size() - 1);
}

void RunRecord::endStep(const CellGrid& grid, const Disc& disc)
{
    if (!open_)
        return;
    const bool checkpoint = frames_.size() % checkpointInterval == 0;
    // The step's changes are in the count already.
    const std::size_t grows = sizeof(Frame) + sizeof(Disc) + (checkpoint ? checkpointBytes_ : 0);
    // Beyond 65536 looks a look can't be named; a run never has that many.
    if (looks_.size() >= 0xffff || !roomFor(grows))
        return;
    clearSlots();
    frames_.push_back({framedChanges_, disc.centre(), lookOf(disc)});
    framedChanges_ = std::uint32_t(changes_.size());
    if (checkpoint) {
        checkpoints_.push_back(grid);
        checkpoints_.back().setObserver(nullptr);
    }
}

std::uint32_t RunRecord::changesEnd(int k) const
{
    return k + 1 < frameCount() ? frames_[std::size_t(k) + 1].firstChange : framedChanges_;
}

Disc RunRecord::discAt(int k) const
{
    const Frame& frame = frames_[std::size_t(k)];
    Disc disc = looks_[frame.look];
    if (disc.centre() != frame.centre)
        disc.moveTo(frame.centre);
    return disc;
}

RunFrame RunRecord::stateAt(int k) const
{
    const int base = k / checkpointInterval;
    RunFrame frame{checkpoints_[std::size_t(base)], discAt(k)};
    // The checkpoint holds its own frame's changes already.
    for (std::uint32_t i = changesEnd(base * checkpointInterval), to = changesEnd(k); i < to; ++i) {
        const std::uint32_t look = palette_[changes_[i].colour];
        frame.grid.setBorderWidth(int(changes_[i].cell), int(look >> 24));
        frame.grid.setColour(int(changes_[i].cell), look & 0xffffffu);
    }
    return frame;
}

CellArea RunRecord::changedArea(int k) const
{
    CellArea area;
    if (k <= 0 || k >= frameCount())
        return area;
    for (std::uint32_t i = frames_[std::size_t(k)].firstChange; i < changesEnd(k); ++i) {
        const Cell c = checkpoints_.front().cellAt(int(changes_[i].cell));
        area.include(c.row, c.col);
    }
    const Frame& before = frames_[std::size_t(k) - 1];
    const Frame& now = frames_[std::size_t(k)];
    if (before.centre == now.centre && before.look == now.look)
        return area;
    for (const Disc& disc : {discAt(k - 1), discAt(k)})
        for (const RingShape& s : disc.shapes())
            if (s.visible)
                area.include((s.top - disc.gridTop()) / disc.cellSize(), (s.left - disc.gridLeft()) / disc.cellSize());
    return area;
}

} // namespace disctrace
