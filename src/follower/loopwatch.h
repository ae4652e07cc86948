#pragma once
#include "disc/rings.h"
#include "grid/cellgrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

// The image's colours as a hash kept up to date on each change, and what
// changed since a checkpoint. The hash is the XOR, over the changes since
// rebuild(), of a fixed random word per cell and colour for the colour left
// and the one taken: it equals the XOR over all cells of their colours'
// words, less that of the grid at rebuild(), so two states of one run have
// equal hashes when their cells are equal, and a rebuild costs a copy of
// the cells rather than a word for each.
class GridHash {
public:
    // Takes the grid's colours afresh: a run's beginning, or a new size.
    void rebuild(const CellGrid& grid);
    // A cell of the grid took that colour.
    void noteCell(int index, CellState now);
    std::uint64_t hash() const { return hash_; }

    // The changes are counted from here on.
    void checkpoint();
    // Whether every cell of the grid has the colour it had at the last
    // checkpoint. Costs what changed since, not the grid's size.
    bool cellsAsAtCheckpoint(const CellGrid& grid) const;
    // Past this many changes since the checkpoint, the checkpoint's colours
    // are kept whole instead, so that the log never outgrows a copy of the
    // grid. Only tests set it lower.
    void setLogLimit(std::size_t changes) { logLimit_ = changes; }

    // The word of a cell in a colour: fixed, computed rather than tabled, so
    // that a large picture needs no table.
    static std::uint64_t word(int index, CellState state);

private:
    struct Change {
        std::int32_t index;
        CellState was;
    };
    std::vector<CellState> cells_;       // the grid's colours, for the colour a change leaves
    std::vector<Change> sinceCheckpoint_; // in the order made
    std::vector<CellState> atCheckpoint_; // the checkpoint's colours, once the log is past its limit
    bool wholeCopy_ = false;
    std::size_t logLimit_ = 0; // 0: the grid's cell count
    std::uint64_t hash_ = 0;
};

// What a run's next steps depend on: the disc's place and heading, whether
// it has been inside, and the colours of the cells.
struct DiscState {
    Cell centre;
    Heading heading;
    bool beenInside = false;
    friend bool operator==(const DiscState&, const DiscState&) = default;
};

// Finds a run that can only repeat itself: Brent's method, the checkpoint
// taken where the watch begins and then 1, 2, 4, 8, ... steps after the one
// before. A state that equals the checkpoint's, disc and hash first and then
// every changed cell against its colour at the checkpoint, so that a
// collision of hashes never ends a run, repeats for ever. A cycle is found
// within three times its first repeat.
class LoopWatch {
public:
    // Begins at this state: the run's beginning, or the end of a pause that
    // changed what the run depends on.
    void begin(const DiscState& disc, GridHash& hash);
    // After a step: whether the state it left was seen at the checkpoint.
    bool looped(const DiscState& disc, GridHash& hash, const CellGrid& grid);

private:
    void takeCheckpoint(const DiscState& disc, GridHash& hash);

    std::int64_t steps_ = 0; // since the checkpoint
    std::int64_t power_ = 1; // the steps after which the next is taken
    DiscState disc_;
    std::uint64_t hash_ = 0;
};

} // namespace disctrace
