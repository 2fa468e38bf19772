// A large block of 16-bit samples with one owner, whose untouched pages cost no
// memory: the program-wide sample buffers that live for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/zeroed_bytes.h"

class SampleMemory {
  public:
    // Replaces the block; an empty block (ByteSize() 0) when the memory cannot be had.
    void Allocate(std::size_t bytes) { block_ = ZeroedBytes(bytes); }
    std::int16_t* Samples() const { return reinterpret_cast<std::int16_t*>(block_.data()); }
    std::uint8_t* Bytes() const { return block_.data(); }
    std::size_t ByteSize() const { return block_.size(); }
    std::span<std::int16_t> SampleSpan() const { return {Samples(), ByteSize() / 2}; }
    explicit operator bool() const { return static_cast<bool>(block_); }

  private:
    ZeroedBytes block_;
};
