#include "measure/crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<std::size_t> Crossings(const std::vector<std::int16_t>& samples, double level,
                                   double hysteresis, EdgeDirection direction) {
    std::vector<std::size_t> found;
    ForEachCrossing(std::span<const std::int16_t>(samples), level, hysteresis, direction,
                    [&](std::size_t i) { found.push_back(i); });
    return found;
}

struct CrossingCase {
    const char* name;
    std::vector<std::int16_t> samples;
    double level;
    EdgeDirection direction;
    std::vector<std::size_t> expected;
};

void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class CrossingTable : public testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingTable, FindsTheCrossingsThatClearTheHysteresis) {
    const CrossingCase& c = GetParam();
    EXPECT_EQ(Crossings(c.samples, c.level, 10.0, c.direction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CrossingTable,
    testing::Values(
        CrossingCase{"clean_rise", {-50, -20, 0, 20, 50}, 0.0, EdgeDirection::Rising, {2}},
        // Wiggles around the level that stay within the hysteresis count once.
        CrossingCase{"noisy_rise", {-50, -5, 5, -5, 5, -5, 50}, 0.0, EdgeDirection::Rising, {2}},
        // A dip below level - hysteresis re-arms: a second crossing.
        CrossingCase{"rearmed", {-50, 5, -11, 5}, 0.0, EdgeDirection::Rising, {1, 3}},
        // A dip exactly to level - hysteresis does not re-arm.
        CrossingCase{"not_rearmed", {-50, 5, -10, 5}, 0.0, EdgeDirection::Rising, {1}},
        // The first sample cannot be a crossing: nothing is known before it.
        CrossingCase{"starts_above", {50, 60, 70}, 0.0, EdgeDirection::Rising, {}},
        CrossingCase{"falling_mirror",
                     {50, 5, -5, 5, -5, -50, 50, -50},
                     0.0,
                     EdgeDirection::Falling,
                     {2, 7}},
        CrossingCase{"falling_is_not_rising", {-50, 50}, 0.0, EdgeDirection::Falling, {}},
        CrossingCase{"level_off_centre",
                     {0, 400, 900, 1100, 0, 1200},
                     1000.0,
                     EdgeDirection::Rising,
                     {3, 5}}),
    [](const testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

TEST(Crossings, PositionIsInterpolatedBetweenTheTwoSamples) {
    const std::vector<std::int16_t> samples{-30, 10};
    EXPECT_DOUBLE_EQ(CrossingPosition(samples, 1, 0.0), 0.75);
    EXPECT_DOUBLE_EQ(CrossingPosition(samples, 1, 10.0), 1.0);
    const std::vector<std::int16_t> falling{40, -40};
    EXPECT_DOUBLE_EQ(CrossingPosition(falling, 1, 20.0), 0.25);
}

TEST(Crossings, NewestInRangeKeepsTheArmingFromBeforeTheRange) {
    // Crossings at 2 and 6; the one at 6 is armed by the dip at 4, before the range.
    const std::vector<std::int16_t> samples{-50, -50, 50, 50, -50, -5, 50, 50};
    EXPECT_EQ(NewestCrossingIn(samples, 0.0, 10.0, EdgeDirection::Rising, 5, 7), 6);
    EXPECT_EQ(NewestCrossingIn(samples, 0.0, 10.0, EdgeDirection::Rising, 0, 5), 2);
    EXPECT_EQ(NewestCrossingIn(samples, 0.0, 10.0, EdgeDirection::Rising, 3, 5), -1);
    // A range past the end is cut to the samples there are; an empty one has none.
    EXPECT_EQ(NewestCrossingIn(samples, 0.0, 10.0, EdgeDirection::Rising, 0, 100), 6);
    EXPECT_EQ(NewestCrossingIn(samples, 0.0, 10.0, EdgeDirection::Rising, 5, 4), -1);
    EXPECT_EQ(NewestCrossingIn({}, 0.0, 10.0, EdgeDirection::Rising, 0, 4), -1);
}

}  // namespace

// The arming rule works on whole sample values; it must give the crossings of the
// rule on real numbers exactly, for levels and hysteresis between whole numbers,
// on whole numbers, and for both directions.
TEST(CrossingArm, WholeNumberThresholdsGiveTheCrossingsOfTheRealRule) {
    std::vector<std::int16_t> samples;
    std::uint32_t state = 7;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(static_cast<std::int16_t>(static_cast<int>(state >> 16) % 41 - 20));
    }
    for (const double level : {-3.5, -3.0, 0.0, 0.25, 2.0, 7.75}) {
        for (const double hysteresis : {0.0, 0.5, 1.0, 4.3}) {
            for (const EdgeDirection direction : {EdgeDirection::Rising, EdgeDirection::Falling}) {
                SCOPED_TRACE(testing::Message() << level << " " << hysteresis << " "
                                                << (direction == EdgeDirection::Rising));
                const double sign = direction == EdgeDirection::Rising ? 1.0 : -1.0;
                std::vector<std::size_t> expected;
                bool armed = false;
                for (std::size_t i = 0; i < samples.size(); ++i) {
                    const double value = sign * samples[i];
                    if (value < sign * level - hysteresis) {
                        armed = true;
                    } else if (armed && value >= sign * level) {
                        armed = false;
                        expected.push_back(i);
                    }
                }
                std::vector<std::size_t> found;
                ForEachCrossing(samples, level, hysteresis, direction,
                                [&](std::size_t i) { found.push_back(i); });
                EXPECT_EQ(found, expected);
            }
        }
    }
    std::size_t none = 0;
    ForEachCrossing(samples, std::nan(""), 1.0, EdgeDirection::Falling,
                    [&](std::size_t) { ++none; });
    EXPECT_EQ(none, 0u);
}

// The scanner jumps from one change of state to the next over the samples between; it
// must find exactly the crossings, at exactly the places, of the rule applied to
// every sample: with thresholds inside, at the edges of and beyond the 16-bit
// range, in both directions, and wherever the blocks are cut.
TEST(CrossingScanner, SkippingFindsTheCrossingsOfEverySample) {
    std::vector<std::int16_t> samples;
    std::uint32_t state = 11;
    for (int i = 0; i < 50000; ++i) {
        state = state * 1664525u + 1013904223u;
        // A slow square wave with noise, and some samples at full scale.
        const int wave = (i / 37) % 2 == 0 ? 20000 : -20000;
        const int noise = static_cast<int>(state >> 20) % 3001 - 1500;
        samples.push_back(static_cast<std::int16_t>(
            i % 997 == 0 ? (i % 2 == 0 ? 32767 : -32768) : wave + noise));
    }
    struct Case {
        double level;
        double hysteresis;
    };
    for (const Case c : {Case{0.0, 4000.0}, Case{0.0, 0.0}, Case{19000.5, 100.0},
                         Case{32767.0, 1.0}, Case{-32768.0, 0.0}, Case{32768.0, 0.0},
                         Case{-40000.0, 5.0}, Case{0.0, 70000.0}}) {
        for (const EdgeDirection direction : {EdgeDirection::Rising, EdgeDirection::Falling}) {
            SCOPED_TRACE(testing::Message() << c.level << " " << c.hysteresis << " "
                                            << (direction == EdgeDirection::Rising));
            std::vector<double> expected;
            ForEachCrossing(samples, c.level, c.hysteresis, direction, [&](std::size_t i) {
                expected.push_back(CrossingPosition(samples, i, c.level));
            });
            for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{8},
                                           std::size_t{1000}, samples.size()}) {
                SCOPED_TRACE(size);
                CrossingScanner scanner(c.level, c.hysteresis, direction);
                std::vector<double> found;
                for (std::size_t at = 0; at < samples.size(); at += size) {
                    scanner.Scan(std::span(samples).subspan(at, std::min(size, samples.size() - at)),
                                 [&](double position) { found.push_back(position); });
                }
                EXPECT_EQ(found, expected);
            }
        }
    }
}
