#pragma once
#include "grid/cellgrid.h"

#include <cstdint>
#include <optional>

namespace disctrace {

// The start: while one is due, the next reload searches the border for it.
// Once placed, the row of its border cell and the disc centre beside it; the
// centre stays as the end a run comes back to, due or not.
class RunStart {
public:
    bool due() const { return !row_; }
    void require() { row_.reset(); }
    std::optional<std::int16_t> row() const { return row_; }
    Cell centre() const { return centre_; }
    // A start as if placed there, without a search.
    void set(std::int16_t row, Cell centre)
    {
        row_ = row;
        centre_ = centre;
    }

private:
    std::optional<std::int16_t> row_;
    Cell centre_{};
};

} // namespace disctrace
