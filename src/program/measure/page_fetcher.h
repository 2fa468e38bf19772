// The pages of a sound mapped from a file, brought in from the disk ahead of the
// passes that measure it piece by piece (src/program/measure/file_measurement.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

// The most of a file's pages the process holds beyond those in hand. A sound no
// larger is held whole until it is unmapped: letting pages go interrupts every
// other thread of the process (their address translations are flushed), which
// costs a short file more than holding it.
inline constexpr std::size_t HeldBytes = std::size_t{32} << 20;

// Brings the pages of a sound in from the disk ahead of the passes over its pieces,
// one sample a page, no further than HeldBytes past the start of the last piece
// taken: the disk then works at its own pace whatever the passes cost, and the
// process holds no more pages than that besides those in hand. It gives up when
// the passes have not moved on for a while (they ended early, or are stuck), and
// the passes bring in their pages themselves.
class PageFetcher {
  public:
    PageFetcher(std::span<const std::int16_t> sound, std::size_t pieces)
        : sound_(sound), pieces_(pieces) {}

    // A pass has taken piece number `piece`.
    void Taken(std::size_t piece) {
        std::size_t taken = taken_.load(std::memory_order_relaxed);
        while (taken < piece + 1 &&
               !taken_.compare_exchange_weak(taken, piece + 1, std::memory_order_relaxed)) {
        }
    }

    // The fetching, on a thread of its own. Holds nothing to destroy while it
    // reads the sound.
    void Run() const;

  private:
    std::span<const std::int16_t> sound_;
    std::size_t pieces_;
    std::atomic<std::size_t> taken_{0};
};
