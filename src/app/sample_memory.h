// A large block of 16-bit samples whose untouched pages cost no memory: it comes
// from calloc, which maps fresh zero pages for blocks of this size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class SampleMemory {
  public:
    void Allocate(std::size_t bytes) {
        block_.reset(static_cast<std::int16_t*>(std::calloc(bytes / 2 + 1, 2)));
        bytes_ = block_ ? bytes : 0;
    }
    std::int16_t* Samples() const { return block_.get(); }
    std::uint8_t* Bytes() const { return reinterpret_cast<std::uint8_t*>(block_.get()); }
    std::size_t ByteSize() const { return bytes_; }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    struct Free {
        void operator()(std::int16_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::int16_t[], Free> block_;
    std::size_t bytes_ = 0;
};
