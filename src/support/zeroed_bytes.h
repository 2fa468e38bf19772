// Zero-filled memory from calloc: large blocks come straight from the system as
// untouched zero pages, so a long buffer costs memory only where it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class ZeroedBytes {
  public:
    ZeroedBytes() = default;
    // An empty block when the memory cannot be had (size() is then 0).
    explicit ZeroedBytes(std::size_t size)
        : block_(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1))),
          size_(block_ ? size : 0) {}
    std::uint8_t* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> block_;
    std::size_t size_ = 0;
};
