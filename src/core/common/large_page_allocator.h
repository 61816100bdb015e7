#pragma once

#include <cstddef>
#include <new>

namespace korvane {

// Memory for one large block (the mirror's map of every local path, its cells): from a
// size of 2 MiB on, mapped on its own and marked for the kernel's large pages, so that
// writing it for the first time takes one fault per 2 MiB instead of one per 4 KiB page.
// A mapping of a sync folder fills tens of MiB at once when it is read; on a virtual
// machine a small page's first write costs about 10 µs, a large page's 0.3 µs per 4 KiB
// (the kernel still zeroes it). Smaller blocks come from the usual allocator.
namespace large_pages {
inline constexpr std::size_t threshold = std::size_t(2) << 20;
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;
} // namespace large_pages

template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() noexcept = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(large_pages::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { large_pages::release(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace korvane
