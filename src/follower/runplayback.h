#pragma once
#include "follower/runrecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disctrace {

// Moves a frame of a record to another: a step forward paints that step's
// changes, a step back puts back the looks its cells had before, so that a
// step costs what it changed rather than the whole grid. Any other move
// rebuilds the frame from the record. The looks before are worked out for
// the changes between two of the record's copies at a time, the first time
// a step back needs them.
class RunPlayback {
public:
    explicit RunPlayback(const RunRecord& record) : record_(record) {}

    // frame shows frame `from` of the record; afterwards it shows `to`.
    void move(RunFrame& frame, std::int64_t from, std::int64_t to);

private:
    void undo(RunFrame& frame, std::int64_t k);
    // The looks before the changes after copy `copy`, up to the next copy.
    void lookBefore(std::size_t copy);

    const RunRecord& record_;
    std::size_t copy_ = 0;
    bool hasCopy_ = false;
    std::uint64_t firstChange_ = 0; // of the changes before_ holds
    std::vector<std::uint8_t> before_; // a palette code a change
};

} // namespace disctrace
