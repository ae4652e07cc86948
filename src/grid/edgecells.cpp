#include "grid/edgecells.h"

#include <bit>

namespace disctrace {

EdgeCells::EdgeCells(GridSize size) : size_(size), words_((std::size_t(size.cellCount()) + 63) / 64, 0) {}

bool EdgeCells::none() const
{
    for (std::uint64_t w : words_)
        if (w != 0)
            return false;
    return true;
}

std::size_t EdgeCells::count() const
{
    std::size_t n = 0;
    // Most words are empty, and a count of bits is a call without popcnt.
    for (std::uint64_t w : words_)
        if (w != 0)
            n += std::size_t(std::popcount(w));
    return n;
}

std::vector<int> EdgeCells::indices() const
{
    std::vector<int> out;
    out.reserve(count());
    forEachIndex([&out](int index) { out.push_back(index); });
    return out;
}

} // namespace disctrace
