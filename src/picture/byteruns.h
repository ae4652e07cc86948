#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace disctrace {

// How many of the n bytes at a, from the first, are byte: eight compared at
// a time.
inline int sameRun(const unsigned char* a, unsigned char byte, int n)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t all = 0x0101010101010101ull * byte;
        for (; x + 8 <= n; x += 8) {
            std::uint64_t u;
            std::memcpy(&u, a + x, 8);
            if (u != all)
                return x + std::countr_zero(u ^ all) / 8;
        }
    }
    while (x < n && a[x] == byte)
        ++x;
    return x;
}

} // namespace disctrace
