// Level crossings with hysteresis. A rising crossing is the first sample at or
// above the level after the signal has been below level - hysteresis; a falling
// crossing mirrors it. Wiggles smaller than the hysteresis around the level count
// once, so noise on a slow edge does not give a burst of crossings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "measure/sample_search.h"

enum class EdgeDirection { Rising, Falling };

// The arming rule of one crossing direction, a sample at a time. The thresholds
// are turned into whole sample values once, so each sample is two integer
// comparisons: for a whole number s, s < x exactly when s < ceil(x), and s > x
// exactly when s > floor(x).
class CrossingArm {
  public:
    CrossingArm(double level, double hysteresis, EdgeDirection direction)
        : rising_(direction == EdgeDirection::Rising) {
        const double target = rising_ ? level : -level;
        const double arm = target - hysteresis;
        if (std::isnan(arm) || std::isnan(target)) {
            // No sample is below or above a level that is not a number: never armed.
            rising_ = true;
            armBelow_ = Whole(-1.0e6);
        } else if (rising_) {
            // armed below `arm`, crossing at or above `target`
            armBelow_ = Whole(std::ceil(arm));
            reachAt_ = Whole(std::ceil(target));
        } else {
            // -s < arm, that is s > -arm; -s >= target, that is s <= -target
            armAbove_ = Whole(std::floor(-arm));
            reachAt_ = Whole(std::floor(-target));
        }
    }
    // Armed: the next sample at or past the level is a crossing.
    bool Armed() const { return armed_; }
    void Arm() { armed_ = true; }
    void SetArmed(bool armed) { armed_ = armed; }

    // A rising arm's whole-sample thresholds: a sample below the first arms it, an
    // armed sample at or above the second is a crossing.
    std::pair<std::int64_t, std::int64_t> RisingThresholds() const {
        return {armBelow_, reachAt_};
    }

    // True when `sample` is a crossing.
    bool Step(std::int16_t sample) {
        const std::int64_t s = sample;
        if (rising_ ? s < armBelow_ : s > armAbove_) {
            armed_ = true;
        } else if (armed_ && (rising_ ? s >= reachAt_ : s <= reachAt_)) {
            armed_ = false;
            return true;
        }
        return false;
    }

    // The index of the first sample that changes anything, the arming or a
    // crossing, or samples.size() when none does. Unarmed, only a sample past the
    // arming level matters; armed, only one at or past the level.
    std::size_t NextChange(std::span<const std::int16_t> samples) const {
        const std::int64_t bound = armed_ ? (rising_ ? reachAt_ - 1 : reachAt_ + 1)
                                          : (rising_ ? armBelow_ : armAbove_);
        const bool below = armed_ != rising_;
        // Bounds outside the 16-bit range: no sample, or every sample, is past them.
        if (below ? bound <= INT16_MIN : bound >= INT16_MAX) return samples.size();
        if (below ? bound > INT16_MAX : bound < INT16_MIN) return 0;
        const auto whole = static_cast<std::int16_t>(bound);
        return below ? FirstSampleBelow(samples.data(), samples.size(), whole)
                     : FirstSampleAbove(samples.data(), samples.size(), whole);
    }

  private:
    // Far outside the 16-bit range where a threshold is; the comparisons stay exact.
    static std::int64_t Whole(double value) {
        return static_cast<std::int64_t>(std::clamp(value, -1.0e6, 1.0e6));
    }

    bool rising_;
    std::int64_t armBelow_ = 0;
    std::int64_t armAbove_ = 0;
    std::int64_t reachAt_ = 0;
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
    // `firstIndex` is the number of the first block's first sample, for a scan that
    // starts part way into a sound (unarmed, as at its start).
    CrossingScanner(double level, double hysteresis, EdgeDirection direction,
                    std::size_t firstIndex = 0)
        : level_(level), arm_(level, hysteresis, direction), index_(firstIndex) {}

    bool Armed() const { return arm_.Armed(); }

    // The crossing that a scan armed at the start of `block` would find before this
    // one, unarmed, first arms: its place, or none when there is none. `before` is
    // the sample before the block's first. After that crossing, or that arming, the
    // two scans are the same.
    std::optional<double> CrossingIfArmed(std::span<const std::int16_t> block,
                                          std::int16_t before) const {
        CrossingArm armed = arm_;
        armed.Arm();
        const std::size_t reach = armed.NextChange(block);
        if (reach == block.size() || arm_.NextChange(block.first(reach)) < reach) {
            return std::nullopt;
        }
        const double previous = reach > 0 ? block[reach - 1] : before;
        const double rise = block[reach] - previous;
        const double fraction = rise == 0.0 ? 1.0 : (level_ - previous) / rise;
        return static_cast<double>(index_ + reach - 1) + fraction;
    }

    // Calls visit(position) for every crossing in `block`: the interpolated place
    // (as CrossingPosition gives it) counted in samples from the first block's start
    // (numbered firstIndex).
    template <typename Visit>
    void Scan(std::span<const std::int16_t> block, Visit&& visit) {
        // From one change of state to the next; the samples between change nothing.
        for (std::size_t i = arm_.NextChange(block); i < block.size();
             i += 1 + arm_.NextChange(block.subspan(i + 1))) {
            const std::int16_t sample = block[i];
            if (arm_.Step(sample)) {
                const double before = i > 0 ? block[i - 1] : previous_;
                const double rise = sample - before;
                const double fraction = rise == 0.0 ? 1.0 : (level_ - before) / rise;
                visit(static_cast<double>(index_ + i - 1) + fraction);
            }
        }
        if (!block.empty()) previous_ = block.back();
        index_ += block.size();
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
