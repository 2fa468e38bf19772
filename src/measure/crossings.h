// Level crossings with hysteresis. A rising crossing is the first sample at or
// above the level after the signal has been below level - hysteresis; a falling
// crossing mirrors it. Wiggles smaller than the hysteresis around the level count
// once, so noise on a slow edge does not give a burst of crossings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // How many of the first samples are sure to change nothing, neither the arming
    // nor a crossing: a whole number of groups of eight, looked at eight at a time,
    // so that a long stretch between two changes costs a few comparisons a group.
    std::size_t QuietRun(std::span<const std::int16_t> samples) const {
        const SampleTest test = armed_ ? (rising_ ? Above(reachAt_ - 1) : Below(reachAt_ + 1))
                                       : (rising_ ? Below(armBelow_) : Above(armAbove_));
        if (test.Kind == SampleTest::Never) return samples.size() - samples.size() % Group;
        if (test.Kind == SampleTest::Always) return 0;
        std::size_t quiet = 0;
        // Four groups at a time across a long quiet stretch, then one at a time.
        while (quiet + 4 * Group <= samples.size() && !AnyInFourGroups(samples.data() + quiet, test)) {
            quiet += 4 * Group;
        }
        while (quiet + Group <= samples.size() && !AnyInGroup(samples.data() + quiet, test)) {
            quiet += Group;
        }
        return quiet;
    }

  private:
    static constexpr std::size_t Group = 8;

    // A comparison of a sample with a whole number, in the 16-bit range.
    struct SampleTest {
        enum { Never, Always, Less, Greater } Kind;
        std::int16_t Bound = 0;
    };
    // s < bound
    static SampleTest Below(std::int64_t bound) {
        if (bound <= INT16_MIN) return {SampleTest::Never};
        if (bound > INT16_MAX) return {SampleTest::Always};
        return {SampleTest::Less, static_cast<std::int16_t>(bound)};
    }
    // s > bound
    static SampleTest Above(std::int64_t bound) {
        if (bound >= INT16_MAX) return {SampleTest::Never};
        if (bound < INT16_MIN) return {SampleTest::Always};
        return {SampleTest::Greater, static_cast<std::int16_t>(bound)};
    }
    static bool AnyInFourGroups(const std::int16_t* groups, SampleTest test) {
#if defined(__SSE2__)
        const __m128i bound = _mm_set1_epi16(test.Bound);
        const auto load = [groups](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + i * Group));
        };
        const __m128i a = load(0);
        const __m128i b = load(1);
        const __m128i c = load(2);
        const __m128i d = load(3);
        const __m128i hits =
            test.Kind == SampleTest::Less
                ? _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(a, bound), _mm_cmplt_epi16(b, bound)),
                               _mm_or_si128(_mm_cmplt_epi16(c, bound), _mm_cmplt_epi16(d, bound)))
                : _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(a, bound), _mm_cmpgt_epi16(b, bound)),
                               _mm_or_si128(_mm_cmpgt_epi16(c, bound), _mm_cmpgt_epi16(d, bound)));
        return _mm_movemask_epi8(hits) != 0;
#else
        return AnyInGroup(groups, test) || AnyInGroup(groups + Group, test) ||
               AnyInGroup(groups + 2 * Group, test) || AnyInGroup(groups + 3 * Group, test);
#endif
    }
    static bool AnyInGroup(const std::int16_t* group, SampleTest test) {
#if defined(__SSE2__)
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
        const __m128i bound = _mm_set1_epi16(test.Bound);
        const __m128i hits = test.Kind == SampleTest::Less ? _mm_cmplt_epi16(samples, bound)
                                                           : _mm_cmpgt_epi16(samples, bound);
        return _mm_movemask_epi8(hits) != 0;
#else
        bool any = false;
        for (std::size_t i = 0; i < Group; ++i) {
            any |= test.Kind == SampleTest::Less ? group[i] < test.Bound : group[i] > test.Bound;
        }
        return any;
#endif
    }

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

    // Calls visit(position) for every crossing in `block`: the interpolated place
    // (as CrossingPosition gives it) counted in samples from the first block's start
    // (numbered firstIndex).
    template <typename Visit>
    void Scan(std::span<const std::int16_t> block, Visit&& visit) {
        std::size_t i = 0;
        while (i < block.size()) {
            const std::size_t quiet = arm_.QuietRun(block.subspan(i));
            if (quiet > 0) {
                i += quiet;
                index_ += quiet;
                previous_ = block[i - 1];
                continue;
            }
            // A group with a change in it, or the last few samples: one at a time.
            const std::size_t end = std::min(block.size(), i + 8);
            for (; i < end; ++i) {
                const std::int16_t sample = block[i];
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
