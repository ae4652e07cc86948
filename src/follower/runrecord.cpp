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

namespace {

// Empties v and gives its room back; assigning {} would keep the room.
template <class T>
void release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

} // namespace

RunRecord::RunRecord(std::size_t capBytes) : capBytes_(capBytes) {}

std::size_t RunRecord::byteCount() const
{
    return sizeof(*this) + frames_.byteCount() + changes_.byteCount() + looks_.capacity() * sizeof(Disc) + lookBytes_
           + pending_.capacity() * sizeof(std::uint64_t) + copies_.byteCount() + copyFrames_.capacity() * sizeof(std::int64_t);
}

// The small vectors (the looks, the copies' frames, the changed bits, sized
// once) grow as push_back would, doubling, or to just what is needed when
// doubling would pass the cap.
template <class T>
bool RunRecord::reserve(std::vector<T>& v, std::size_t more)
{
    const std::size_t needed = v.size() + more;
    if (needed <= v.capacity())
        return true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const std::size_t grown : {std::max(needed, 2 * v.capacity()), needed}) {
            if (fits((grown - v.capacity()) * sizeof(T))) {
                v.reserve(grown);
                return true;
            }
        }
        // Room kept from the last record may make way.
        if (attempt == 0)
            trimRoom();
    }
    stop();
    return false;
}

template <class T>
bool RunRecord::reserve(Blocks<T>& v, std::size_t more)
{
    // Trimmed once at most: the trim gives back room grown here too.
    bool trimmed = false;
    while (!v.hasRoom(more)) {
        if (fits(v.growthBytes())) {
            v.grow();
        } else if (!trimmed) {
            trimRoom();
            trimmed = true;
        } else {
            stop();
            return false;
        }
    }
    return true;
}

void RunRecord::trimRoom()
{
    frames_.releaseUnused();
    changes_.releaseUnused();
    copies_.releaseUnused();
    looks_.shrink_to_fit();
    copyFrames_.shrink_to_fit();
}

void RunRecord::begin(const CellGrid& grid, const Disc& disc)
{
    // A record of the size of the last reuses its room, as the runs over
    // one image do; another size starts from nothing, so that a large
    // image's record leaves no room behind for a small one's.
    if (grid.size() != size_) {
        frames_.release();
        changes_.release();
        release(looks_);
        release(pending_);
        copies_.release();
        release(copyFrames_);
    }
    frames_.clear();
    changes_.clear();
    looks_.clear();
    lookBytes_ = 0;
    pending_.clear();
    copies_.clear();
    copyFrames_.clear();
    paletteSize_ = 0;
    lastCode_ = 0;
    repeats_ = 0;
    framedChanges_ = 0;
    lastLookVersion_ = 0;
    size_ = grid.size();
    full_ = false;
    open_ = true;

    const std::size_t cells = std::size_t(grid.cellCount());
    if (!reserve(pending_, (cells + 63) / 64) || !reserve(copies_, cells) || !reserve(copyFrames_, 1)
        || !reserve(frames_, 1))
        return;
    pending_.assign((cells + 63) / 64, 0);
    std::uint8_t code = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t look = lookKey(grid, int(i));
        if (code >= paletteSize_ || palette_[code] != look) {
            const std::optional<std::uint8_t> found = paletteCode(look);
            if (!found) {
                stop();
                return;
            }
            code = *found;
        }
        copies_.push_back(code);
    }
    copyFrames_.push_back(0);
    const std::optional<std::uint16_t> look = lookOf(disc);
    if (!look)
        return;
    frames_.push_back({0, disc.centre(), *look});
}

void RunRecord::finish()
{
    if (!open_)
        return;
    // Changes noted since the last frame belong to no frame: they go.
    clearPending();
    changes_.truncate(framedChanges_);
    repeats_ = 0;
    open_ = false;
    release(pending_);
    trimRoom();
    frames_.shrinkToFit();
    changes_.shrinkToFit();
    copies_.shrinkToFit();
}

void RunRecord::stop()
{
    // The frames so far stay whole; what the step under way changed goes.
    full_ = true;
    finish();
}

void RunRecord::clearPending()
{
    for (std::size_t i = framedChanges_; i < changes_.size(); ++i)
        pending_[changes_[i].cell >> 6] &= ~(std::uint64_t(1) << (changes_[i].cell & 63));
}

void RunRecord::dropRepeats(bool keepPending)
{
    // Walking back, the first change met of a cell is its last: it stays,
    // and its mark goes so that the earlier ones are dropped.
    const std::size_t from = framedChanges_;
    std::size_t kept = changes_.size();
    for (std::size_t i = changes_.size(); i-- > from;) {
        const Change change = changes_[i];
        std::uint64_t& word = pending_[change.cell >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (change.cell & 63);
        if (word & bit) {
            word &= ~bit;
            changes_[--kept] = change;
        }
    }
    const std::size_t count = changes_.size() - kept;
    for (std::size_t i = 0; i < count; ++i)
        changes_[from + i] = changes_[kept + i];
    changes_.truncate(from + count);
    repeats_ = 0;
    if (keepPending)
        for (std::size_t i = from; i < changes_.size(); ++i)
            pending_[changes_[i].cell >> 6] |= std::uint64_t(1) << (changes_[i].cell & 63);
}

bool RunRecord::roomForChange()
{
    // Dropping the repeats pays for itself once they make up half of the
    // changes since the last frame; before that, growing does, unless the
    // cap leaves no room to grow.
    const std::size_t since = changes_.size() - framedChanges_;
    if (repeats_ > 0 && (2 * repeats_ >= since || !fits(sizeof(Change)))) {
        dropRepeats(true);
        return true;
    }
    if (changes_.size() >= maxChanges) {
        stop();
        return false;
    }
    return reserve(changes_, 1);
}

void RunRecord::noteNewCellLook(const CellGrid& grid, int index)
{
    const std::optional<std::uint8_t> code = paletteCode(lookKey(grid, index));
    if (!code) {
        stop(); // past 256 cell looks a cell can't be named
        return;
    }
    lastCode_ = *code;
    noteCell(grid, index);
}

std::optional<std::uint8_t> RunRecord::paletteCode(std::uint32_t key)
{
    for (std::size_t i = 0; i < paletteSize_; ++i)
        if (palette_[i] == key)
            return std::uint8_t(i);
    if (paletteSize_ == palette_.size())
        return std::nullopt;
    palette_[paletteSize_] = key;
    return std::uint8_t(paletteSize_++);
}

std::optional<std::uint16_t> RunRecord::lookOf(const Disc& disc)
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
    // Beyond 65536 looks a look can't be named; a run never has that many.
    if (looks_.size() > 0xffff) {
        stop();
        return std::nullopt;
    }
    if (!reserve(looks_, 1))
        return std::nullopt;
    // A copy holds no more than the disc it is made of.
    if (!fits(disc.heapBytes())) {
        stop();
        return std::nullopt;
    }
    looks_.push_back(disc);
    looks_.back().setObserver(nullptr);
    lookBytes_ += looks_.back().heapBytes();
    return std::uint16_t(looks_.size() - 1);
}

void RunRecord::endStep(const Disc& disc)
{
    if (!open_)
        return;
    if (repeats_ > 0)
        dropRepeats(false);
    else
        clearPending();
    if (!reserve(frames_, 1))
        return;
    const std::optional<std::uint16_t> look = lookOf(disc);
    if (!look)
        return;
    frames_.push_back({framedChanges_, disc.centre(), *look});
    framedChanges_ = changes_.size();
    const std::size_t sinceCopy = framedChanges_ - changesEnd(copyFrames_.back());
    if (sinceCopy >= std::size_t(size_.cellCount()))
        takeCopy();
}

bool RunRecord::takeCopy()
{
    const std::size_t cells = std::size_t(size_.cellCount());
    const std::uint64_t from = changesEnd(copyFrames_.back());
    if (!reserve(copies_, cells) || !reserve(copyFrames_, 1))
        return false;
    const std::size_t last = copies_.size() - cells;
    copies_.forEachRun(last, last + cells, [this](const std::uint8_t* run, std::size_t n, std::size_t) {
        for (std::size_t i = 0; i < n; ++i)
            copies_.push_back(run[i]);
    });
    const std::size_t copy = last + cells;
    for (std::uint64_t i = from; i < framedChanges_; ++i)
        copies_[copy + changes_[i].cell] = std::uint8_t(changes_[i].code);
    copyFrames_.push_back(frameCount() - 1);
    return true;
}

std::uint64_t RunRecord::changesEnd(std::int64_t k) const
{
    return k + 1 < frameCount() ? frames_[std::size_t(k) + 1].firstChange() : framedChanges_;
}

Disc RunRecord::discAt(std::int64_t k) const
{
    const Frame& frame = frames_[std::size_t(k)];
    Disc disc = looks_[frame.look];
    if (disc.centre() != frame.centre)
        disc.moveTo(frame.centre);
    return disc;
}

void RunRecord::paint(CellGrid& grid, std::uint32_t cell, std::uint8_t code) const
{
    const std::uint32_t look = palette_[code];
    grid.setState(int(cell), CellState(look & 0xffu));
}

RunFrame RunRecord::stateAt(std::int64_t k) const
{
    // The last copy taken at frame k or before; it holds its own frame's
    // changes already.
    const std::size_t base = std::size_t(std::upper_bound(copyFrames_.begin(), copyFrames_.end(), k)
                                         - copyFrames_.begin() - 1);
    RunFrame frame{CellGrid(size_), discAt(k)};
    const std::size_t cells = std::size_t(size_.cellCount());
    // A new grid is white with thin borders: only other cells need painting.
    const std::uint32_t plain = std::uint32_t(White) | (std::uint32_t(1) << 24);
    const std::size_t copy = base * cells;
    copies_.forEachRun(copy, copy + cells, [&](const std::uint8_t* run, std::size_t n, std::size_t at) {
        for (std::size_t i = 0; i < n; ++i)
            if (palette_[run[i]] != plain)
                paint(frame.grid, std::uint32_t(at - copy + i), run[i]);
    });
    for (std::uint64_t i = changesEnd(copyFrames_[base]), to = changesEnd(k); i < to; ++i)
        paint(frame.grid, changes_[i].cell, std::uint8_t(changes_[i].code));
    return frame;
}

CellArea RunRecord::changedArea(std::int64_t k) const
{
    CellArea area;
    if (k <= 0 || k >= frameCount())
        return area;
    for (std::uint64_t i = frames_[std::size_t(k)].firstChange(); i < changesEnd(k); ++i)
        area.include(int(changes_[i].cell) / size_.width, int(changes_[i].cell) % size_.width);
    const Frame& before = frames_[std::size_t(k) - 1];
    const Frame& now = frames_[std::size_t(k)];
    if (before.centre == now.centre && before.look == now.look)
        return area;
    for (const Disc& disc : {discAt(k - 1), discAt(k)})
        for (const RingCell& r : disc.ringCells())
            if (r.look != RingLook::Hidden)
                area.include(r.at.row, r.at.col);
    return area;
}

} // namespace disctrace
