#include "measure/crossing_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "measure/crossings.h"
#include "test_sounds.h"

namespace {

// The crossing indices of a rising scan of every sample with whole thresholds,
// from the given arming state, and the state at the end.
struct Scan {
    std::vector<std::size_t> Crossings;
    bool EndArmed = false;
};
Scan EverySample(const std::vector<std::int16_t>& sound, std::int64_t arm, std::int64_t reach,
                 bool armed) {
    // Level `reach` and hysteresis `reach - arm` are whole thresholds `arm` and `reach`.
    CrossingArm rule(static_cast<double>(reach), static_cast<double>(reach - arm),
                     EdgeDirection::Rising);
    rule.SetArmed(armed);
    Scan scan;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (rule.Step(sound[i])) scan.Crossings.push_back(i);
    }
    scan.EndArmed = rule.Armed();
    return scan;
}

std::vector<std::int16_t> Triangle(int low, int high, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    int value = low;
    int step = 1;
    for (std::int16_t& sample : samples) {
        sample = static_cast<std::int16_t>(value);
        if (value + step > high || value + step < low) step = -step;
        value += step;
    }
    return samples;
}

}  // namespace

// Recorded once with bands around one pair of thresholds, the events give the
// crossings of a scan of every sample for every pair of final thresholds in the
// bands, from either starting state: on a slope of one sample value a sample
// (every threshold moves the crossing), on noise that wanders through the bands,
// on a signal held at a band's edges, and recorded in blocks of any length.
TEST(CrossingEvents, ReplayEqualsAScanOfEverySampleForAnyThresholdsInTheBands) {
    TestNoise noise(11);
    std::vector<NamedSound> cases;
    cases.push_back({"slope of one", Triangle(-400, 400, 6000)});
    std::vector<std::int16_t> noisy(8000);
    for (std::size_t i = 0; i < noisy.size(); ++i) {
        noisy[i] = static_cast<std::int16_t>(
            std::lrint(300.0 * std::sin(2 * std::numbers::pi * i / 700.0)) + noise(60));
    }
    cases.push_back({"noise through the bands", noisy});
    std::vector<std::int16_t> edges;
    for (const int value : {-200, -91, -90, -89, -200, 29, 31, 30, 89, 91, -31, 90, -29, -30,
                            -200, 300, 90, -91, 30, -30, 29, 300, -90, 300, -30, 300, -200, 30,
                            300}) {
        edges.insert(edges.end(), 5, static_cast<std::int16_t>(value));
    }
    cases.push_back({"held at the edges", edges});
    // Bands around arm -60, reach 60: [-90, -30] and [30, 90].
    const ThresholdBands bands = ThresholdBands::Around(-60, 60);
    ASSERT_EQ(bands.ArmLow, -90);
    ASSERT_EQ(bands.ReachHigh, 90);
    // Every arming threshold with the crossing band's edges and middle, and the
    // other way round.
    std::vector<std::pair<std::int64_t, std::int64_t>> finals;
    for (std::int64_t t = 0; t <= 60; ++t) {
        for (const std::int64_t other : {0, 30, 60}) {
            finals.emplace_back(bands.ArmLow + t, bands.ReachLow + other);
            finals.emplace_back(bands.ArmLow + other, bands.ReachLow + t);
        }
    }
    for (const NamedSound& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            for (const bool surelyUnarmed : {true, false}) {
                std::vector<CrossingEvent> events(c.sound.size());
                CrossingEventRecorder recorder(bands, surelyUnarmed, 0, events.data(), events.size());
                for (std::size_t start = 0; start < c.sound.size(); start += block) {
                    const std::size_t length = std::min(block, c.sound.size() - start);
                    ASSERT_TRUE(recorder.Record(std::span(c.sound).subspan(start, length), start));
                }
                events.resize(recorder.Count());
                EXPECT_LT(events.size(), c.sound.size() / 2);
                for (const auto& [arm, reach] : finals) {
                    for (const bool armed : {false, true}) {
                        if (surelyUnarmed && armed) continue;
                        SCOPED_TRACE(testing::Message() << "block " << block << " arm " << arm
                                                        << " reach " << reach
                                                        << (armed ? " armed" : ""));
                        const Scan expected = EverySample(c.sound, arm, reach, armed);
                        const ReplayedCrossings found =
                            ReplayCrossingEvents(events, 0, arm, reach, armed);
                        ASSERT_EQ(found.Count, expected.Crossings.size());
                        if (found.Count > 0) {
                            ASSERT_EQ(found.First, expected.Crossings.front());
                            ASSERT_EQ(found.Last, expected.Crossings.back());
                        }
                        ASSERT_EQ(found.EndArmed, expected.EndArmed);
                    }
                }
            }
        }
    }
}

// With no room left the recorder says so, and keeps within the room it was given.
TEST(CrossingEvents, FullRoomIsSaid) {
    const std::vector<std::int16_t> sound = Triangle(-400, 400, 6000);
    std::vector<CrossingEvent> events(5, CrossingEvent{7, 7});
    CrossingEventRecorder recorder(ThresholdBands::Around(-60, 60), true, 0, events.data(), 4);
    EXPECT_FALSE(recorder.Record(sound, 0));
    EXPECT_EQ(recorder.Count(), 4u);
    EXPECT_EQ(events[4].Offset, 7u);
}
