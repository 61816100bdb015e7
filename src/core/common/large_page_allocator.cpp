#include "core/common/large_page_allocator.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace korvane::large_pages {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Under AddressSanitizer every block stays the allocator's, so that a write past its end
// is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapped = false;
#else
constexpr bool kMapped = true;
#endif
#else
constexpr bool kMapped = true;
#endif

std::size_t roundedUp(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

} // namespace

void* allocate(std::size_t bytes)
{
    if (!kMapped || bytes < threshold)
        return ::operator new(bytes);
    const std::size_t size = roundedUp(bytes);
    // Mapped one large page longer than asked, then cut to a start on a large page's
    // boundary: only a whole aligned 2 MiB can be backed by one.
    const std::size_t mapped = size + kLargePage;
    void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start)
        ::munmap(region, aligned - start);
    const std::size_t tail = mapped - (aligned - start) - size;
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    // A hint: where the kernel has no large page to give, small ones are used as before.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void release(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (!kMapped || bytes < threshold) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, roundedUp(bytes));
}

} // namespace korvane::large_pages
