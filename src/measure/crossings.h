// Level crossings with hysteresis. A rising crossing is the first sample at or
// above the level after the signal has been below level - hysteresis; a falling
// crossing mirrors it. Wiggles smaller than the hysteresis around the level count
// once, so noise on a slow edge does not give a burst of crossings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class EdgeDirection { Rising, Falling };

// Calls visit(index) for every crossing, oldest first; index is the first sample
// past the level (never 0: a crossing needs the sample before it).
template <typename Visit>
void ForEachCrossing(std::span<const std::int16_t> samples, double level, double hysteresis,
                     EdgeDirection direction, Visit&& visit) {
    const double sign = direction == EdgeDirection::Rising ? 1.0 : -1.0;
    const double target = sign * level;
    const double arm = target - hysteresis;
    bool armed = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double value = sign * samples[i];
        if (value < arm) {
            armed = true;
        } else if (armed && value >= target) {
            armed = false;
            visit(i);
        }
    }
}

// Where between samples index - 1 and index the signal meets the level, by
// straight-line interpolation: index - 1 + fraction.
double CrossingPosition(std::span<const std::int16_t> samples, std::size_t index, double level);

// The newest crossing whose index lies in [first, last], or -1 when there is none.
std::ptrdiff_t NewestCrossingIn(std::span<const std::int16_t> samples, double level,
                                double hysteresis, EdgeDirection direction, std::size_t first,
                                std::size_t last);
