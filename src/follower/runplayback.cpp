/*
 * Carries a shown frame along a record by the cheapest route. move picks between painting forward,
 * undoing one step and rebuilding. undo takes the previous palette codes from a cache that
 * lookBefore fills by replaying the changes between two copies, so further steps back in that
 * stretch only read it. The cache is known by its copy's number alone, so it holds only while the
 * record stays unchanged.
 */
#include "follower/runplayback.h"

#include <algorithm>
#include <unordered_map>

namespace disctrace {

void RunPlayback::move(RunFrame& frame, std::int64_t from, std::int64_t to)
{
    const RunRecord& r = record_;
    if (to == from + 1) {
        for (std::uint64_t i = r.frames_[std::size_t(to)].firstChange(), end = r.changesEnd(to); i < end; ++i)
            r.paint(frame.grid, r.changes_[i].cell, std::uint8_t(r.changes_[i].code));
        frame.disc = r.discAt(to);
    } else if (to == from - 1 && to >= 0) {
        undo(frame, from);
        frame.disc = r.discAt(to);
    } else if (to != from) {
        frame = r.stateAt(to);
    }
}

void RunPlayback::undo(RunFrame& frame, std::int64_t k)
{
    const RunRecord& r = record_;
    // Frame k's changes follow the last copy taken before frame k.
    const std::size_t copy = std::size_t(std::upper_bound(r.copyFrames_.begin(), r.copyFrames_.end(), k - 1)
                                         - r.copyFrames_.begin() - 1);
    // With copies at frames 0 and 5, undoing frame 5 needs copy 0, because copy 5 already contains
    // that frame's changes; undoing frame 6 needs copy 1.
    if (!hasCopy_ || copy != copy_)
        lookBefore(copy);
    for (std::uint64_t i = r.frames_[std::size_t(k)].firstChange(), end = r.changesEnd(k); i < end; ++i)
        r.paint(frame.grid, r.changes_[i].cell, before_[std::size_t(i - firstChange_)]);
}

void RunPlayback::lookBefore(std::size_t copy)
{
    const RunRecord& r = record_;
    const std::size_t cells = std::size_t(r.size_.cellCount());
    // A copy includes its own frame's changes, so the stretch starts after them and runs through
    // the next copy's frame, or to the last framed change.
    firstChange_ = r.changesEnd(r.copyFrames_[copy]);
    const std::uint64_t end = copy + 1 < r.copyFrames_.size() ? r.changesEnd(r.copyFrames_[copy + 1]) : r.framedChanges_;
    const std::size_t count = std::size_t(end - firstChange_);
    before_.resize(count);
    // Each change's look before is its cell's look after the change before
    // it, or in the copy. Few changes for the grid's size, as after a short
    // run over a large image, keep the looks of their cells only; many, the
    // whole copy.
    constexpr std::size_t cellsPerKeptLook = 32;
    // For 3200 cells the limit is 100: 99 changes use the map, 100 the whole copy.
    if (count < cells / cellsPerKeptLook) {
        std::unordered_map<std::uint32_t, std::uint8_t> codes;
        codes.reserve(count);
        const std::size_t base = copy * cells;
        for (std::uint64_t i = firstChange_; i < end; ++i) {
            const std::uint32_t cell = r.changes_[i].cell;
            const auto [at, added] = codes.try_emplace(cell, std::uint8_t(0));
            if (added)
                at->second = r.copies_[base + cell];
            // Saved before the code is overwritten: a cell copied as 0, then changed to 2 and 3,
            // yields 0 and 2.
            before_[std::size_t(i - firstChange_)] = at->second;
            at->second = std::uint8_t(r.changes_[i].code);
        }
    } else {
        std::vector<std::uint8_t> codes(cells);
        r.copies_.forEachRun(copy * cells, (copy + 1) * cells,
                             [&](const std::uint8_t* run, std::size_t n, std::size_t at) {
                                 std::copy(run, run + n, codes.begin() + std::ptrdiff_t(at - copy * cells));
                             });
        for (std::uint64_t i = firstChange_; i < end; ++i) {
            std::uint8_t& now = codes[r.changes_[i].cell];
            before_[std::size_t(i - firstChange_)] = now;
            now = std::uint8_t(r.changes_[i].code);
        }
    }
    copy_ = copy;
    hasCopy_ = true;
}

} // namespace disctrace
