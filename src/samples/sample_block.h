// A memory block of 16-bit mono samples shared by reference counting. The recording,
// its working copy, the recorded view and a playing middle span may all refer to one
// block or to several; copying a handle adds a reference, and the block is freed when
// its last handle lets go, so no holder can see it freed underneath and no block is
// freed twice. Handles may be copied and dropped from several threads (a playback
// thread can hold one while the window edits another).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

class SampleBlock {
  public:
    // Bytes per sample: the blocks hold 16-bit mono samples.
    static constexpr std::size_t SampleBytes = 2;

    // The null block: no memory, ByteSize() 0, false in a condition.
    SampleBlock() noexcept = default;
    SampleBlock(const SampleBlock& other) noexcept;
    SampleBlock(SampleBlock&& other) noexcept;
    SampleBlock& operator=(const SampleBlock& other) noexcept;
    SampleBlock& operator=(SampleBlock&& other) noexcept;
    ~SampleBlock();

    // A new block of zero bytes. Pages that are never written cost no memory. The
    // null block when the memory cannot be had; a size of 0 gives an empty, non-null
    // block.
    static SampleBlock Zeroed(std::size_t bytes) noexcept;
    // A new block holding a copy of the given bytes; the null block when the memory
    // cannot be had.
    static SampleBlock CopyOf(std::span<const std::uint8_t> bytes) noexcept;

    explicit operator bool() const noexcept { return header_ != nullptr; }
    std::size_t ByteSize() const noexcept { return header_ ? header_->Bytes : 0; }
    std::uint8_t* Data() const noexcept;
    std::span<std::uint8_t> Bytes() const noexcept { return {Data(), ByteSize()}; }
    // The whole samples of the block (an odd last byte is not part of one).
    std::span<std::int16_t> Samples() const noexcept;

    // Number of handles that refer to this block; 0 for the null block.
    long UseCount() const noexcept;
    // Drops this handle's reference; the handle becomes the null block.
    void Reset() noexcept;

    friend bool operator==(const SampleBlock& a, const SampleBlock& b) noexcept {
        return a.header_ == b.header_;
    }

  private:
    // Lies in front of the samples in the same allocation. Its size keeps the samples
    // at the allocation's full alignment.
    struct alignas(16) Header {
        std::atomic<long> Uses;
        std::size_t Bytes;
    };

    explicit SampleBlock(Header* header) noexcept : header_(header) {}
    static Header* AllocateHeader(std::size_t bytes, bool zeroed) noexcept;

    Header* header_ = nullptr;
};
