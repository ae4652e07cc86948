#pragma once
#include "disc/rings.h"
#include "grid/cellgrid.h"
#include "grid/gridhash.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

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
// before. A state that equals the checkpoint's, the disc first and then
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
};

} // namespace disctrace
