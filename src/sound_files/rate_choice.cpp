/*
 * Scans the rates once for the closest positive one, so they need no order.
 */
#include "sound_files/rate_choice.h"

#include <cstdlib>

std::int32_t NearestRate(std::int64_t rate, std::span<const std::int32_t> rates) {
    std::int32_t best = 0;
    std::int64_t bestDistance = 0;
    for (const std::int32_t candidate : rates) {
        if (candidate <= 0) continue;
        const std::int64_t distance = std::llabs(candidate - rate);
        // A best of 0 means none chosen yet; for 33075, both 22050 and 44100 lie 11025 away and
        // 44100 wins.
        if (best == 0 || distance < bestDistance ||
            (distance == bestDistance && candidate > best)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
