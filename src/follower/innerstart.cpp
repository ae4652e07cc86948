/*
 * Scans the inner cells by flat index and stops at the first hit; under three rows or columns,
 * none exist.
 */
#include "follower/innerstart.h"

namespace disctrace {

std::optional<Cell> innerStartCell(const CellGrid& grid)
{
    for (int row = grid.height() - 2; row >= 1; --row)
        for (int col = 1; col <= grid.width() - 2; ++col)
            if (grid.state(row * grid.width() + col) == Blue)
                return Cell{std::int16_t(row), std::int16_t(col)};
    return std::nullopt;
}

} // namespace disctrace
