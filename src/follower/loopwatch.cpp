/*
 * Checks each state against one stored checkpoint, which moves on at doubling intervals; begin
 * must run before looped.
 */
#include "follower/loopwatch.h"

namespace disctrace {

void LoopWatch::takeCheckpoint(const DiscState& disc, GridHash& hash)
{
    disc_ = disc;
    hash.checkpoint();
    steps_ = 0;
}

void LoopWatch::begin(const DiscState& disc, GridHash& hash)
{
    takeCheckpoint(disc, hash);
    power_ = 1;
}

bool LoopWatch::looped(const DiscState& disc, GridHash& hash, const CellGrid& grid)
{
    if (disc == disc_ && hash.cellsAsAtCheckpoint(grid))
        return true;
    // Counted from begin, checkpoints fall after steps 1, 3, 7 and 15.
    if (++steps_ == power_) {
        takeCheckpoint(disc, hash);
        power_ *= 2;
    }
    return false;
}

} // namespace disctrace
