/*
 * Finds a tone's frequency in one pass that keeps only a crossing count and the first and last
 * crossing positions.
 */
#include "crossing_frequency.h"

#include <optional>

double CrossingFrequency(std::span<const std::int16_t> samples, int rate) {
    std::optional<double> first;
    double last = 0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double before = samples[i - 1];
        const double after = samples[i];
        if (before < 0 && after >= 0) {
            // Never divides by zero, as before < 0 <= after: -100 then 300 at indexes 4 and 5
            // gives 4 + 100 / 400 = 4.25.
            const double at = static_cast<double>(i - 1) + -before / (after - before);
            if (!first) first = at;
            last = at;
            ++crossings;
        }
    }
    // Crossings bound one period fewer than their count.
    return crossings > 1 ? (crossings - 1) / ((last - *first) / rate) : 0.0;
}
