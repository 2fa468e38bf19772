/*
 * Reads one sample from each page of a sound in order, waiting whenever it is too far ahead of the
 * passes that report their pieces through Taken.
 */
#include "program/measure/page_fetcher.h"

#include <chrono>
#include <thread>

#include "measure/sound_measures.h"

void PageFetcher::Run() const {
    constexpr std::size_t Lead = HeldBytes / sizeof(std::int16_t);
    constexpr std::size_t Page = 4096 / sizeof(std::int16_t);
    constexpr auto Patience = std::chrono::milliseconds(20);
    std::size_t seen = 0;
    auto movedAt = std::chrono::steady_clock::now();
    volatile std::int16_t sink = 0;
    for (std::size_t i = 0; i < sound_.size(); i += Page) {
        for (;;) {
            const std::size_t taken = taken_.load(std::memory_order_relaxed);
            // taken_ is one past the furthest piece taken; 0 means none yet, and subtracting 1
            // from it would wrap.
            const std::size_t front = PieceStart(sound_.size(), pieces_, taken == 0 ? 0 : taken - 1);
            if (i < front + Lead) break;
            const auto now = std::chrono::steady_clock::now();
            if (taken != seen) {
                seen = taken;
                movedAt = now;
            } else if (now - movedAt > Patience) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // The volatile sink keeps the compiler from dropping the read that brings the page in.
        sink = sound_[i];
    }
    static_cast<void>(sink);
}
