#include "samples/sample_block.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "samples/large_pages.h"

SampleBlock::SampleBlock(const SampleBlock& other) noexcept : header_(other.header_) {
    if (header_) header_->Uses.fetch_add(1, std::memory_order_relaxed);
}

SampleBlock::SampleBlock(SampleBlock&& other) noexcept
    : header_(std::exchange(other.header_, nullptr)) {}

SampleBlock& SampleBlock::operator=(const SampleBlock& other) noexcept {
    // Taking the new reference first keeps self-assignment safe.
    SampleBlock kept(other);
    std::swap(header_, kept.header_);
    return *this;
}

SampleBlock& SampleBlock::operator=(SampleBlock&& other) noexcept {
    SampleBlock kept(std::move(other));
    std::swap(header_, kept.header_);
    return *this;
}

SampleBlock::~SampleBlock() {
    Reset();
}

void SampleBlock::Reset() noexcept {
    Header* header = std::exchange(header_, nullptr);
    if (!header) return;
    // The last holder must see every write the others made before letting go.
    if (header->Uses.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    header->~Header();
    std::free(header);
}

SampleBlock::Header* SampleBlock::AllocateHeader(std::size_t bytes, bool zeroed) noexcept {
    // Larger requests cannot be addressed; the allocator refuses them too, but the sum
    // below must not wrap first.
    constexpr std::size_t Largest =
        static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - sizeof(Header);
    if (bytes > Largest) return nullptr;
    // calloc hands large blocks over as fresh zero pages from the system, so only the
    // pages that get written are ever backed by memory.
    const std::size_t total = sizeof(Header) + bytes;
    void* memory = zeroed ? std::calloc(1, total) : std::malloc(total);
    if (!memory) return nullptr;
    return new (memory) Header{1, bytes};
}

SampleBlock SampleBlock::Zeroed(std::size_t bytes) noexcept {
    return SampleBlock(AllocateHeader(bytes, true));
}

SampleBlock SampleBlock::CopyOf(std::span<const std::uint8_t> bytes) noexcept {
    SampleBlock block(AllocateHeader(bytes.size(), false));
    if (!block || bytes.empty()) return block;
    // The copy writes every page at once, so it may as well get them in large pieces.
    AdviseLargePages(block.Data(), bytes.size());
    std::memcpy(block.Data(), bytes.data(), bytes.size());
    return block;
}

std::uint8_t* SampleBlock::Data() const noexcept {
    return header_ ? reinterpret_cast<std::uint8_t*>(header_ + 1) : nullptr;
}

std::span<std::int16_t> SampleBlock::Samples() const noexcept {
    return {reinterpret_cast<std::int16_t*>(Data()), ByteSize() / SampleBytes};
}

long SampleBlock::UseCount() const noexcept {
    return header_ ? header_->Uses.load(std::memory_order_relaxed) : 0;
}
