#include "measure/sound_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

#include "test_sounds.h"

namespace {

std::vector<std::int16_t> Sine(double hertz, double peak, std::size_t count, double offset = 0.0) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lrint(offset + peak * std::sin(2 * std::numbers::pi * hertz * i / 48000.0 + 0.3)));
    }
    return samples;
}

void Append(std::vector<std::int16_t>& sound, const std::vector<std::int16_t>& more) {
    sound.insert(sound.end(), more.begin(), more.end());
}

// The crossings of the rule applied to every sample of the whole sound, with the
// thresholds of its final extremes.
struct Expected {
    std::uint64_t Count = 0;
    double First = 0.0;
    double Last = 0.0;
};
Expected EverySample(const std::vector<std::int16_t>& sound) {
    const SignalLevels levels = *MeasureLevels(sound);
    const double level = (static_cast<double>(levels.Max) + levels.Min) / 2.0;
    Expected expected;
    ForEachCrossing(sound, level, levels.PeakToPeak() / 10.0, EdgeDirection::Rising,
                    [&](std::size_t i) {
                        expected.Last = CrossingPosition(sound, i, level);
                        if (expected.Count == 0) expected.First = expected.Last;
                        ++expected.Count;
                    });
    return expected;
}

// Runs the tasks last first, so a task that leans on another's work shows.
bool Backwards(std::span<const std::function<void()>> tasks) {
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) (*task)();
    return true;
}

// Runs the tasks at the same time, a thread each, as the command does.
bool SideBySide(std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    for (const std::function<void()>& task : tasks) threads.emplace_back(task);
    for (std::thread& thread : threads) thread.join();
    return true;
}

}  // namespace

// Cut into pieces, the crossings are those of the whole sound bit for bit, wherever
// the cuts fall: in a piece that starts armed and crosses before it arms again,
// in pieces with no change of state at all (held high, held low), in pieces whose
// extremes are not the sound's, with final thresholds a value or two from those
// found early and far from them, with too many crossings to keep, and in more
// pieces than there are periods; one after another, last first, and side by side
// on threads.
TEST(SoundInPieces, SameCrossingsWhereverTheCutsFall) {
    TestNoise noise(5);
    std::vector<NamedSound> cases;
    cases.push_back({"steady sine", Sine(1000, 16000, 100'000)});
    std::vector<std::int16_t> held = Sine(300, 12000, 30'000);
    held.insert(held.end(), 40'000, std::int16_t{11000});
    Append(held, Sine(300, 12000, 20'000));
    held.insert(held.end(), 40'000, std::int16_t{-11000});
    Append(held, Sine(300, 12000, 20'000));
    cases.push_back({"held high, then held low", held});
    std::vector<std::int16_t> noisy = Sine(2000, 9000, 120'000, -700.0);
    for (std::int16_t& sample : noisy) sample = static_cast<std::int16_t>(sample + noise(2500));
    cases.push_back({"noisy with an offset", noisy});
    std::vector<std::int16_t> growing(150'000);
    for (std::size_t i = 0; i < growing.size(); ++i) {
        const double peak = 100.0 + 30000.0 * static_cast<double>(i) / growing.size();
        growing[i] = static_cast<std::int16_t>(
            std::lrint(peak * std::sin(2 * std::numbers::pi * 97.0 * i / 48000.0)));
    }
    cases.push_back({"growing", growing});
    std::vector<std::int16_t> clickLate = Sine(440, 9000, 90'000);
    clickLate[80'001] = 30000;
    cases.push_back({"click late", clickLate});
    cases.push_back({"short", {5, -300, 700, -900, 1200, -4, 900, -800}});
    // Steps of one and two sample values, and a late peak that moves the thresholds
    // by a value or two: each moved threshold moves a crossing by a sample (and,
    // the steps being uneven, its place between samples).
    std::vector<std::int16_t> slope;
    int value = -3000;
    int step = 1;
    while (slope.size() < 96'000) {
        slope.push_back(static_cast<std::int16_t>(value));
        if (value + 2 * step > 3000 || value + 2 * step < -3000) step = -step;
        value += slope.size() % 2 == 0 ? 2 * step : step;
    }
    slope[slope.size() - 2000] = 3001;
    cases.push_back({"slope of one, a late peak", slope});
    // Crossings at nearly every other sample: more than the room for them.
    std::vector<std::int16_t> whiteNoise(100'000);
    for (std::int16_t& sample : whiteNoise) sample = static_cast<std::int16_t>(noise(30000));
    cases.push_back({"white noise", whiteNoise});
    for (const NamedSound& c : cases) {
        SCOPED_TRACE(c.name);
        const Expected expected = EverySample(c.sound);
        using Runner = bool (*)(std::span<const std::function<void()>>);
        const std::vector<std::pair<int, Runner>> runs = {
            {1, Backwards},  {2, Backwards},  {3, Backwards},  {7, Backwards},
            {64, Backwards}, {1000, Backwards}, {2, SideBySide}, {7, SideBySide}};
        for (const auto& [pieces, run] : runs) {
            SCOPED_TRACE(testing::Message() << pieces << (run == SideBySide ? " side by side" : ""));
            const std::optional<SoundMeasures> measures =
                MeasureSoundInPieces(c.sound, static_cast<std::size_t>(pieces), run);
            ASSERT_TRUE(measures);
            ASSERT_TRUE(measures->Levels);
            EXPECT_EQ(measures->Levels->Min, MeasureLevels(c.sound)->Min);
            EXPECT_EQ(measures->Levels->Max, MeasureLevels(c.sound)->Max);
            EXPECT_EQ(measures->Levels->Rms, MeasureLevels(c.sound)->Rms);
            EXPECT_EQ(measures->Crossings, expected.Count);
            EXPECT_EQ(measures->FirstCrossing, expected.First);
            EXPECT_EQ(measures->LastCrossing, expected.Last);
        }
    }
}

// A task that could not finish (its file cut short under it) leaves no figures.
TEST(SoundInPieces, NoFiguresWhenATaskDidNotFinish) {
    const std::vector<std::int16_t> sound = Sine(1000, 16000, 10'000);
    int runs = 0;
    const auto failSecondRun = [&runs](std::span<const std::function<void()>> tasks) {
        for (const auto& task : tasks) task();
        return ++runs < 2;
    };
    EXPECT_FALSE(MeasureSoundInPieces(sound, 2, failSecondRun));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(MeasureSoundInPieces(sound, 2, [](auto) { return false; }));
}
