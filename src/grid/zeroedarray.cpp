#include "grid/zeroedarray.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace disctrace {

namespace {

// Below this the allocator's zeroed memory is as good, and better when many
// threads trace at once: a map and an unmap for every image's grid make them
// wait on the address space and on each unmap's flush of every core's TLB.
constexpr std::size_t mappedFrom = std::size_t(8) << 20;
// Mapped in huge pages where the system allows: a picture whose path meets
// every row then takes a fault for each 2 MB rather than each 4 KB.
constexpr std::size_t hugePage = std::size_t(2) << 20;

void* mapZeroed(std::size_t bytes)
{
    // Room to start on a huge page's boundary; the ends beyond are unmapped.
    const std::size_t room = bytes + hugePage;
    void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + hugePage - 1) & ~std::uintptr_t(hugePage - 1);
    if (start > at)
        munmap(mapped, start - at);
    if (const std::size_t tail = at + room - (start + bytes); tail > 0)
        munmap(reinterpret_cast<void*>(start + bytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

} // namespace

ZeroedBytes::ZeroedBytes(std::size_t bytes)
{
    if (bytes == 0)
        return;
    if (bytes >= mappedFrom) {
        void* mapped = mapZeroed(bytes);
        if (!mapped)
            throw std::bad_alloc();
        bytes_ = std::unique_ptr<std::byte, ZeroedRelease>(static_cast<std::byte*>(mapped), ZeroedRelease{bytes, true});
        return;
    }
    void* allocated = std::calloc(bytes, 1);
    if (!allocated)
        throw std::bad_alloc();
    bytes_ = std::unique_ptr<std::byte, ZeroedRelease>(static_cast<std::byte*>(allocated), ZeroedRelease{bytes, false});
}

void ZeroedRelease::operator()(std::byte* bytes) const
{
    if (mapped)
        munmap(bytes, size);
    else
        std::free(bytes);
}

} // namespace disctrace
