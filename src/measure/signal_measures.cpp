#include "measure/signal_measures.h"

#include <algorithm>
#include <cmath>

void LevelSums::Add(std::span<const std::int16_t> block) {
    if (block.empty()) return;
    if (count_ == 0) {
        min_ = block[0];
        max_ = block[0];
    }
    std::int16_t min = min_;
    std::int16_t max = max_;
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
    for (const std::int16_t sample : block) {
        min = std::min(min, sample);
        max = std::max(max, sample);
        const std::int32_t value = sample;
        sum += value;
        squares += static_cast<std::uint32_t>(value * value);
    }
    min_ = min;
    max_ = max;
    sum_ += sum;
    squares_ += squares;
    count_ += block.size();
}

std::optional<SignalLevels> LevelSums::Levels() const {
    if (count_ == 0) return std::nullopt;
    SignalLevels levels;
    levels.Min = min_;
    levels.Max = max_;
    const auto count = static_cast<double>(count_);
    levels.Mean = static_cast<double>(sum_) / count;
    levels.Rms = std::sqrt(static_cast<double>(squares_) / count);
    return levels;
}

std::optional<SignalLevels> MeasureLevels(std::span<const std::int16_t> samples) {
    LevelSums sums;
    sums.Add(samples);
    return sums.Levels();
}

FrequencyCount::FrequencyCount(const SignalLevels& levels)
    : silent_(levels.PeakToPeak() < SilentSwing),
      scanner_((static_cast<double>(levels.Max) + levels.Min) / 2.0, levels.PeakToPeak() / 10.0,
               EdgeDirection::Rising) {}

void FrequencyCount::Add(std::span<const std::int16_t> block) {
    if (silent_) return;
    scanner_.Scan(block, [&](double position) {
        last_ = position;
        if (count_ == 0) first_ = position;
        ++count_;
    });
}

std::optional<double> FrequencyCount::Hertz(double sampleRate) const {
    if (silent_ || sampleRate <= 0.0 || count_ < 2 || last_ <= first_) return std::nullopt;
    return static_cast<double>(count_ - 1) * sampleRate / (last_ - first_);
}

std::optional<double> MeasureFrequency(std::span<const std::int16_t> samples,
                                       const SignalLevels& levels, double sampleRate) {
    FrequencyCount count(levels);
    count.Add(samples);
    return count.Hertz(sampleRate);
}
