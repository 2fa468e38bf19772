// Level crossings with hysteresis. A rising crossing is the first sample at or
// above the level after the signal has been below level - hysteresis; a falling
// crossing mirrors it. Wiggles smaller than the hysteresis around the level count
// once, so noise on a slow edge does not give a burst of crossings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class EdgeDirection { Rising, Falling };

// The arming rule of one crossing direction, a sample at a time.
class CrossingArm {
  public:
    CrossingArm(double level, double hysteresis, EdgeDirection direction)
        : sign_(direction == EdgeDirection::Rising ? 1.0 : -1.0),
          target_(sign_ * level),
          arm_(target_ - hysteresis) {}
    // True when `sample` is a crossing.
    bool Step(std::int16_t sample) {
        const double value = sign_ * sample;
        if (value < arm_) {
            armed_ = true;
        } else if (armed_ && value >= target_) {
            armed_ = false;
            return true;
        }
        return false;
    }

  private:
    double sign_;
    double target_;
    double arm_;
    bool armed_ = false;
};

// Calls visit(index) for every crossing, oldest first; index is the first sample
// past the level (never 0: a crossing needs the sample before it).
template <typename Visit>
void ForEachCrossing(std::span<const std::int16_t> samples, double level, double hysteresis,
                     EdgeDirection direction, Visit&& visit) {
    CrossingArm arm(level, hysteresis, direction);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (arm.Step(samples[i])) visit(i);
    }
}

// The same crossings over a sound that comes in blocks: the arming state and the
// sample before a block's first carry over, so the crossings and their positions
// are those of the whole sound in one span.
class CrossingScanner {
  public:
    CrossingScanner(double level, double hysteresis, EdgeDirection direction)
        : level_(level), arm_(level, hysteresis, direction) {}

    // Calls visit(position) for every crossing in `block`: the interpolated place
    // (as CrossingPosition gives it) counted in samples from the first block's start.
    template <typename Visit>
    void Scan(std::span<const std::int16_t> block, Visit&& visit) {
        for (const std::int16_t sample : block) {
            if (arm_.Step(sample)) {
                const double before = previous_;
                const double rise = sample - before;
                const double fraction = rise == 0.0 ? 1.0 : (level_ - before) / rise;
                visit(static_cast<double>(index_ - 1) + fraction);
            }
            previous_ = sample;
            ++index_;
        }
    }

  private:
    double level_;
    CrossingArm arm_;
    std::int16_t previous_ = 0;
    std::size_t index_ = 0;
};

// Where between samples index - 1 and index the signal meets the level, by
// straight-line interpolation: index - 1 + fraction.
double CrossingPosition(std::span<const std::int16_t> samples, std::size_t index, double level);

// The newest crossing whose index lies in [first, last], or -1 when there is none.
std::ptrdiff_t NewestCrossingIn(std::span<const std::int16_t> samples, double level,
                                double hysteresis, EdgeDirection direction, std::size_t first,
                                std::size_t last);
