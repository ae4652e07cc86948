#pragma once
#include "grid/cellgrid.h"

#include <optional>

namespace disctrace {

// The start of a shape that touches no border: the inner rows from the
// bottom up (H - 2 to 1), each from left to right (column 1 to W - 2), to
// the first cell that is blue; DarkGreen is no start. So the leftmost blue
// cell of the lowest inner row that holds one.
std::optional<Cell> innerStartCell(const CellGrid& grid);

} // namespace disctrace
