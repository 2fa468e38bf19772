// Zero-filled memory that costs memory only where it is written: small blocks come from
// calloc, large ones are mapped from the system on their own, as untouched zero pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ZeroedBytes {
  public:
    ZeroedBytes() = default;
    // An empty block when the memory cannot be had (size() is then 0).
    explicit ZeroedBytes(std::size_t size);
    std::uint8_t* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    struct Release {
        std::size_t mapped;  // bytes of the block's own mapping; 0 for calloc's
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], Release> block_;
    std::size_t size_ = 0;
};
