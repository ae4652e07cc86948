#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace disctrace {

// Room for bytes, or n elements, that starts as zero. A large one is fresh pages
// from the system, which it maps only where they are written, so that a
// large grid nobody writes costs no pass over memory and no page; the
// allocator's own calloc would clear reused memory by hand.
// Gives zeroed bytes back the way they came: unmapped, or freed.
struct ZeroedRelease {
    std::size_t size = 0;
    bool mapped = false;
    void operator()(std::byte* bytes) const;
};

class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t bytes);
    void* data() const { return bytes_.get(); }
    std::size_t size() const { return bytes_.get_deleter().size; }

private:
    std::unique_ptr<std::byte, ZeroedRelease> bytes_;
};

template <class T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n) : bytes_(n * sizeof(T)) {}
    T* get() const { return static_cast<T*>(bytes_.data()); }
    T& operator[](std::size_t i) const { return get()[i]; }

private:
    ZeroedBytes bytes_;
};

} // namespace disctrace
