// What a screenful of samples measures: its extremes, mean and RMS in sample
// units, and its frequency from the rising crossings of the middle level.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "measure/crossings.h"

struct SignalLevels {
    std::int16_t Min = 0;
    std::int16_t Max = 0;
    double Mean = 0.0;
    double Rms = 0.0;  // of the samples as they are, offset included
    double PeakToPeak() const { return static_cast<double>(Max) - Min; }
};

// The levels of the samples; none when there are no samples.
std::optional<SignalLevels> MeasureLevels(std::span<const std::int16_t> samples);

// The levels of a sound that comes in blocks; MeasureLevels is this over one
// block, so the figures are those of the whole sound in one span. The sums are
// whole numbers, exact for the longest recording (2^27 samples of at most 2^30 each).
class LevelSums {
  public:
    void Add(std::span<const std::int16_t> block);
    // Adds the sums of the blocks that `other` was given.
    void Add(const LevelSums& other);
    std::optional<SignalLevels> Levels() const;

  private:
    std::int16_t min_ = 0;
    std::int16_t max_ = 0;
    std::int64_t sum_ = 0;
    std::uint64_t squares_ = 0;
    std::uint64_t count_ = 0;
};

// A swing smaller than this (about 0.1 % of full scale) is taken for silence:
// its crossings are noise, not a frequency.
constexpr double SilentSwing = 64.0;

// The frequency in Hz of the samples taken at sampleRate: the rising crossings of
// the level halfway between the extremes, with a hysteresis of a tenth of the
// swing, located between samples by interpolation; the number of whole periods
// between the first and the last crossing over the time between them. None for a
// swing below SilentSwing or less than one whole period.
std::optional<double> MeasureFrequency(std::span<const std::int16_t> samples,
                                       const SignalLevels& levels, double sampleRate);

// MeasureFrequency over a sound that comes in blocks, given the levels of the
// whole sound (a first pass over it): the same crossings, the same figure.
class FrequencyCount {
  public:
    explicit FrequencyCount(const SignalLevels& levels);
    // The scanner of the middle crossings of a sound with these levels, starting at
    // sample number firstIndex.
    static CrossingScanner MiddleCrossings(const SignalLevels& levels, std::size_t firstIndex = 0);
    // The level of those crossings, and their arming rule on its own.
    static double MiddleLevel(const SignalLevels& levels);
    static CrossingArm MiddleArm(const SignalLevels& levels);
    void Add(std::span<const std::int16_t> block);
    std::optional<double> Hertz(double sampleRate) const;

  private:
    bool silent_;
    CrossingScanner scanner_;
    std::uint64_t count_ = 0;
    double first_ = 0.0;
    double last_ = 0.0;
};
