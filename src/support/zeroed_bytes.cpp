#include "support/zeroed_bytes.h"

#include <cstdlib>

#include "support/address_sanitizer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(OSC_ADDRESS_SANITIZER)
// From this size on a block gets a mapping of its own, aligned to and rounded up to
// whole 2 MB pages, and asks for pages of that size. Writing a fresh block then faults
// once per 2 MB instead of once per 4 KB, and on a virtual machine those faults are
// most of the cost of filling it: 26 MB copied into a new playback buffer took about
// 90 ms in 4 KB pages and about 5 ms in 2 MB pages. Under AddressSanitizer every block
// comes from calloc, where the sanitizer watches its bounds.
constexpr std::size_t LargeBlock = std::size_t{8} << 20;
constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;

// A large block and the length of its mapping; nullptr for a small block or when the
// system declines.
std::uint8_t* MapLarge(std::size_t size, std::size_t& mapped) {
    if (size < LargeBlock) return nullptr;
    const std::size_t length = (size + LargePage - 1) & ~(LargePage - 1);
    if (length < size || length + LargePage < length) return nullptr;
    void* reserved = mmap(nullptr, length + LargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) return nullptr;
    // Keep the aligned part only.
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (start + LargePage - 1) & ~(LargePage - 1);
    if (aligned > start) munmap(reserved, aligned - start);
    const std::uintptr_t tail = start + length + LargePage - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    // A refusal leaves ordinary pages, which work just as well.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    mapped = length;
    return reinterpret_cast<std::uint8_t*>(aligned);
}
#else
std::uint8_t* MapLarge(std::size_t, std::size_t&) {
    return nullptr;
}
#endif

}  // namespace

ZeroedBytes::ZeroedBytes(std::size_t size) {
    std::size_t mapped = 0;
    std::uint8_t* block = MapLarge(size, mapped);
    if (block == nullptr) {
        mapped = 0;
        block = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    }
    block_ = std::unique_ptr<std::uint8_t[], Release>(block, Release{mapped});
    size_ = block_ ? size : 0;
}

void ZeroedBytes::Release::operator()(std::uint8_t* p) const {
#if defined(__linux__)
    if (mapped != 0) {
        munmap(p, mapped);
        return;
    }
#endif
    std::free(p);
}
