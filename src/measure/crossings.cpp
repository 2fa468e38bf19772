#include "measure/crossings.h"

#include <algorithm>

double CrossingPosition(std::span<const std::int16_t> samples, std::size_t index, double level) {
    const double before = samples[index - 1];
    const double after = samples[index];
    const double rise = after - before;
    const double fraction = rise == 0.0 ? 1.0 : (level - before) / rise;
    return static_cast<double>(index - 1) + fraction;
}

std::ptrdiff_t NewestCrossingIn(std::span<const std::int16_t> samples, double level,
                                double hysteresis, EdgeDirection direction, std::size_t first,
                                std::size_t last) {
    if (samples.empty() || first > last) return -1;
    // The arming state depends on what came before `first`, so the scan starts at
    // the beginning; it stops after `last`.
    const std::size_t end = std::min(last + 1, samples.size());
    std::ptrdiff_t newest = -1;
    ForEachCrossing(samples.first(end), level, hysteresis, direction, [&](std::size_t i) {
        if (i >= first) newest = static_cast<std::ptrdiff_t>(i);
    });
    return newest;
}
