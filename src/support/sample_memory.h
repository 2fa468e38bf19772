// A large block of 16-bit samples whose untouched pages cost no memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/zeroed_bytes.h"

class SampleMemory {
  public:
    void Allocate(std::size_t bytes) { block_ = ZeroedBytes(bytes); }
    std::int16_t* Samples() const { return reinterpret_cast<std::int16_t*>(block_.data()); }
    std::uint8_t* Bytes() const { return block_.data(); }
    std::size_t ByteSize() const { return block_.size(); }
    explicit operator bool() const { return static_cast<bool>(block_); }

  private:
    ZeroedBytes block_;
};
