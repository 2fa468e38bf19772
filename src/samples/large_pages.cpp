#include "samples/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void AdviseLargePages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Blocks this large come straight from the system in a mapping of their own, so
    // the advice covers no memory of anything else.
    constexpr std::size_t Smallest = std::size_t{64} << 20;
    constexpr std::uintptr_t Page = 4096;
    if (bytes < Smallest) return;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (start + bytes) & ~(Page - 1);
    // A refusal leaves ordinary pages, which work just as well.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}
