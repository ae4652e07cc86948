#pragma once
#include "disc/rings.h"
#include "grid/cellgrid.h"

#include <cstdint>
#include <vector>

namespace disctrace {

// The image's colours with a hash of them kept up to date on each change:
// the XOR over the cells of a fixed random word per cell and colour, so that
// a change costs two XORs.
class GridHash {
public:
    // Takes the grid's colours afresh, as after a new size.
    void rebuild(const CellGrid& grid);
    // A cell of the grid took that colour.
    void noteCell(int index, CellState now);
    std::uint64_t hash() const { return hash_; }
    const std::vector<CellState>& cells() const { return cells_; }
    // The word of a cell in a colour: fixed, computed rather than tabled, so
    // that a large picture needs no table.
    static std::uint64_t word(int index, CellState state);

private:
    std::vector<CellState> cells_;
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
// every cell against the checkpoint's copy, so that a collision of hashes
// never ends a run, repeats for ever. A cycle is found within three times
// its first repeat.
class LoopWatch {
public:
    // Begins at this state: the run's beginning, or the end of a pause that
    // changed what the run depends on.
    void begin(const DiscState& disc, const GridHash& hash);
    // After a step: whether the state it left was seen at the checkpoint.
    bool looped(const DiscState& disc, const GridHash& hash, const CellGrid& grid);

private:
    struct Checkpoint {
        DiscState disc;
        std::uint64_t hash = 0;
        std::vector<CellState> cells;
    };
    bool matches(const Checkpoint& at, const DiscState& disc, const GridHash& hash, const CellGrid& grid) const;

    std::int64_t steps_ = 0; // since the checkpoint
    std::int64_t power_ = 1; // the steps after which the next is taken
    Checkpoint checkpoint_;
};

} // namespace disctrace
