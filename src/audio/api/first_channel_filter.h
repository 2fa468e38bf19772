// Keeps the first (left) channel of interleaved two-channel 16-bit frames that
// come in pieces of any size: a frame split between two pieces is completed by
// the next one. A backend that can only capture both channels fills a
// one-channel ring with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FirstChannelFilter {
  public:
    // The left samples (2 bytes each, as they came) of the whole frames that
    // `bytes` more bytes complete; what remains of a frame waits for the next call.
    const std::vector<std::uint8_t>& Take(const std::uint8_t* data, std::size_t bytes);
    // Forgets a partial frame (a new capture starts on a frame boundary).
    void Reset() { pendingBytes_ = 0; }

  private:
    static constexpr std::size_t FrameBytes = 4;
    std::uint8_t pending_[FrameBytes]{};
    std::size_t pendingBytes_ = 0;
    std::vector<std::uint8_t> left_;
};
