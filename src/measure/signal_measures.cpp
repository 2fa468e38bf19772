#include "measure/signal_measures.h"

#include <algorithm>
#include <cmath>

#include "measure/crossings.h"

std::optional<SignalLevels> MeasureLevels(std::span<const std::int16_t> samples) {
    if (samples.empty()) return std::nullopt;
    SignalLevels levels;
    levels.Min = samples[0];
    levels.Max = samples[0];
    double sum = 0.0;
    double squares = 0.0;
    for (const std::int16_t sample : samples) {
        levels.Min = std::min(levels.Min, sample);
        levels.Max = std::max(levels.Max, sample);
        const double value = sample;
        sum += value;
        squares += value * value;
    }
    const auto count = static_cast<double>(samples.size());
    levels.Mean = sum / count;
    levels.Rms = std::sqrt(squares / count);
    return levels;
}

std::optional<double> MeasureFrequency(std::span<const std::int16_t> samples,
                                       const SignalLevels& levels, double sampleRate) {
    const double swing = levels.PeakToPeak();
    if (swing < SilentSwing || sampleRate <= 0.0) return std::nullopt;
    const double level = (static_cast<double>(levels.Max) + levels.Min) / 2.0;
    const double hysteresis = swing / 10.0;
    std::size_t count = 0;
    double first = 0.0;
    double last = 0.0;
    ForEachCrossing(samples, level, hysteresis, EdgeDirection::Rising, [&](std::size_t i) {
        last = CrossingPosition(samples, i, level);
        if (count == 0) first = last;
        ++count;
    });
    if (count < 2 || last <= first) return std::nullopt;
    return static_cast<double>(count - 1) * sampleRate / (last - first);
}
