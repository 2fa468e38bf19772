#include "measure/signal_measures.h"
#include "measure/sound_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "test_sounds.h"

namespace {

std::vector<std::int16_t> Sine(double hertz, double rate, double peak, std::size_t count,
                               double offset = 0.0, double phase = 0.3) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lrint(offset + peak * std::sin(2 * std::numbers::pi * hertz * i / rate + phase)));
    }
    return samples;
}

std::optional<double> Frequency(const std::vector<std::int16_t>& samples, double rate) {
    const auto levels = MeasureLevels(samples);
    return levels ? MeasureFrequency(samples, *levels, rate) : std::nullopt;
}

TEST(SignalLevels, SineAndSquareOfKnownAmplitude) {
    // 1000 Hz over 2815 samples at 22050 Hz: 127.7 periods, not a whole number.
    const auto sine = MeasureLevels(Sine(1000, 22050, 16000, 2815));
    ASSERT_TRUE(sine);
    EXPECT_NEAR(sine->PeakToPeak(), 32000, 2);
    EXPECT_NEAR(sine->Rms, 16000 / std::numbers::sqrt2, 16000 * 0.002);
    EXPECT_NEAR(sine->Mean, 0, 40);

    std::vector<std::int16_t> square;
    for (int i = 0; i < 3000; ++i) square.push_back((i / 50) % 2 == 0 ? 7000 : -5000);
    const auto levels = MeasureLevels(square);
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->Max, 7000);
    EXPECT_EQ(levels->Min, -5000);
    EXPECT_DOUBLE_EQ(levels->Mean, 1000);
    EXPECT_DOUBLE_EQ(levels->Rms, std::sqrt((7000.0 * 7000 + 5000.0 * 5000) / 2));
}

TEST(SignalLevels, NoSamplesNoLevels) {
    EXPECT_FALSE(MeasureLevels({}));
}

struct FrequencyCase {
    const char* name;
    double hertz;
    double rate;
    std::size_t count;
    double offset;
    double tolerance;  // relative
};

void PrintTo(const FrequencyCase& c, std::ostream* os) {
    *os << c.name;
}

class FrequencyTable : public testing::TestWithParam<FrequencyCase> {};

TEST_P(FrequencyTable, ReadsTheSineFrequency) {
    const FrequencyCase& c = GetParam();
    const auto hertz = Frequency(Sine(c.hertz, c.rate, 12000, c.count, c.offset), c.rate);
    ASSERT_TRUE(hertz);
    EXPECT_NEAR(*hertz, c.hertz, c.hertz * c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Sines, FrequencyTable,
    testing::Values(FrequencyCase{"kilohertz", 1000, 22050, 2815, 0, 0.0002},
                    // Just over two periods on screen: the crossings still place them.
                    FrequencyCase{"two_periods", 37.3, 190000, 10600, 0, 0.001},
                    // A direct-current offset moves the middle level with it.
                    FrequencyCase{"offset", 440, 44100, 5000, 9000, 0.001},
                    // Four and a half samples per period.
                    FrequencyCase{"few_samples_per_period", 5000, 22050, 2815, 0, 0.001}),
    [](const testing::TestParamInfo<FrequencyCase>& info) { return std::string(info.param.name); });

TEST(Frequency, NoneForSilenceOrLessThanOnePeriod) {
    EXPECT_FALSE(Frequency(std::vector<std::int16_t>(3000, 0), 22050));
    // A swing of a few units is noise, not a tone.
    EXPECT_FALSE(Frequency(Sine(1000, 22050, 20, 3000), 22050));
    // Half a period: one rising crossing at most.
    EXPECT_FALSE(Frequency(Sine(10, 22050, 12000, 1100, 0, -1.0), 22050));
    EXPECT_FALSE(Frequency(Sine(1000, 22050, 12000, 1000), 0));
}

TEST(Frequency, NoiseOnTheEdgesDoesNotAddCrossings) {
    // A slow square whose edges ring: each edge crosses the middle several times.
    std::vector<std::int16_t> samples;
    for (int period = 0; period < 10; ++period) {
        for (int i = 0; i < 100; ++i) samples.push_back(-8000);
        for (const std::int16_t ring : {100, -100, 120, -80}) samples.push_back(ring);
        for (int i = 0; i < 96; ++i) samples.push_back(8000);
    }
    const auto hertz = Frequency(samples, 20000);
    ASSERT_TRUE(hertz);
    EXPECT_NEAR(*hertz, 100.0, 0.01);
}

}  // namespace

namespace {

// A sound of many periods with noise and an offset, cut into blocks of `size`.
std::vector<std::span<const std::int16_t>> Blocks(const std::vector<std::int16_t>& sound,
                                                  std::size_t size) {
    std::vector<std::span<const std::int16_t>> blocks;
    for (std::size_t at = 0; at < sound.size(); at += size) {
        blocks.push_back(std::span(sound).subspan(at, std::min(size, sound.size() - at)));
    }
    return blocks;
}

}  // namespace

// A sound read in blocks (a file measured from a script) must give exactly the
// figures of the same sound in one span (the screen's readout), wherever the
// blocks are cut: a crossing whose sample before lies in the previous block, an
// arming that happened there, a block of one sample.
TEST(BlockMeasures, SameFiguresAsOneSpanWhereverTheBlocksAreCut) {
    std::vector<std::int16_t> sound = Sine(997, 44100, 9000, 30011, -1200);
    for (std::size_t i = 0; i < sound.size(); i += 7) sound[i] += (i % 3 == 0) ? 900 : -700;
    const auto whole = MeasureLevels(sound);
    ASSERT_TRUE(whole);
    const auto wholeHertz = MeasureFrequency(sound, *whole, 44100);
    ASSERT_TRUE(wholeHertz);
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{44},
                                   std::size_t{45}, std::size_t{4096}, sound.size()}) {
        SCOPED_TRACE(size);
        LevelSums sums;
        for (const auto block : Blocks(sound, size)) sums.Add(block);
        const auto levels = sums.Levels();
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->Min, whole->Min);
        EXPECT_EQ(levels->Max, whole->Max);
        EXPECT_EQ(levels->Mean, whole->Mean);
        EXPECT_EQ(levels->Rms, whole->Rms);
        FrequencyCount count(*levels);
        for (const auto block : Blocks(sound, size)) count.Add(block);
        EXPECT_EQ(count.Hertz(44100), wholeHertz);
    }
}

// The levels are summed eight samples at a time where the processor can; the
// figures must be exactly those of whole-number sums taken one sample at a time,
// also at full scale (where a pair of squares needs all 32 bits) and over blocks
// long enough to empty the partial sums several times.
TEST(BlockMeasures, LevelsAreTheExactSumsOfEverySample) {
    std::uint32_t state = 3;
    auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int16_t>(state >> 16);
    };
    std::vector<std::vector<std::int16_t>> sounds;
    sounds.emplace_back(300001, std::int16_t{-32768});
    sounds.emplace_back(300003, std::int16_t{32767});
    std::vector<std::int16_t> extremes(70013);
    for (std::size_t i = 0; i < extremes.size(); ++i) extremes[i] = i % 2 ? 32767 : -32768;
    sounds.push_back(extremes);
    std::vector<std::int16_t> noise(1'000'003);
    for (std::int16_t& sample : noise) sample = random();
    sounds.push_back(noise);
    sounds.push_back({5, -3, 7});
    for (const std::vector<std::int16_t>& sound : sounds) {
        SCOPED_TRACE(sound.size());
        std::int16_t min = sound[0];
        std::int16_t max = sound[0];
        std::int64_t sum = 0;
        std::uint64_t squares = 0;
        for (const std::int16_t sample : sound) {
            min = std::min(min, sample);
            max = std::max(max, sample);
            sum += sample;
            squares += static_cast<std::uint64_t>(std::int64_t{sample} * sample);
        }
        const auto levels = MeasureLevels(sound);
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->Min, min);
        EXPECT_EQ(levels->Max, max);
        EXPECT_EQ(levels->Mean, static_cast<double>(sum) / static_cast<double>(sound.size()));
        EXPECT_EQ(levels->Rms,
                  std::sqrt(static_cast<double>(squares) / static_cast<double>(sound.size())));
    }
}

TEST(BlockMeasures, SilenceAndNoSoundHaveNoFigures) {
    EXPECT_FALSE(LevelSums().Levels());
    const std::vector<std::int16_t> quiet = Sine(440, 44100, 20, 5000);
    const auto levels = MeasureLevels(quiet);
    ASSERT_TRUE(levels);
    FrequencyCount count(*levels);
    count.Add(quiet);
    EXPECT_FALSE(count.Hertz(44100));
}

namespace {

// The one-pass measure against the two passes it replaces, bit for bit, on sounds
// whose extremes settle at once, late, at the very end, or keep growing, and on
// one whose final arming level is never reached after the last change.
TEST(OnePassMeasure, SameFiguresAsTheTwoPasses) {
    constexpr double Rate = 48000;
    TestNoise noise(11);
    std::vector<NamedSound> cases;
    cases.push_back({"steady sine", Sine(1000, Rate, 16000, 200'000)});
    std::vector<std::int16_t> clickLate = Sine(440, Rate, 9000, 300'000);
    clickLate[250'001] = 30000;
    cases.push_back({"click late", clickLate});
    std::vector<std::int16_t> clickAtEnd = Sine(440, Rate, 9000, 100'000);
    clickAtEnd.back() = -32768;
    cases.push_back({"click at the last sample", clickAtEnd});
    std::vector<std::int16_t> growing(400'000);
    for (std::size_t i = 0; i < growing.size(); ++i) {
        const double peak = 100.0 + 30000.0 * static_cast<double>(i) / growing.size();
        growing[i] = static_cast<std::int16_t>(
            std::lrint(peak * std::sin(2 * std::numbers::pi * 97.0 * i / Rate)));
    }
    cases.push_back({"growing", growing});
    std::vector<std::int16_t> noisy = Sine(3000, Rate, 12000, 250'000, 500.0);
    for (std::int16_t& sample : noisy) sample = static_cast<std::int16_t>(sample + noise(3000));
    cases.push_back({"noisy with an offset", noisy});
    // A step up at the end: the newest thresholds' arming level is never reached.
    std::vector<std::int16_t> stepUp = Sine(200, Rate, 4000, 100'000);
    stepUp.insert(stepUp.end(), 20'000, std::int16_t{30000});
    cases.push_back({"step up at the end", stepUp});
    cases.push_back({"short", {5, -300, 700, -900, 1200, -4}});
    cases.push_back({"quiet", Sine(440, Rate, 20, 50'000)});
    cases.push_back({"no sound", {}});
    for (const NamedSound& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundMeasures once = MeasureSound(c.sound);
        const auto levels = MeasureLevels(c.sound);
        ASSERT_EQ(once.Levels.has_value(), levels.has_value());
        if (!levels) continue;
        EXPECT_EQ(once.Levels->Min, levels->Min);
        EXPECT_EQ(once.Levels->Max, levels->Max);
        EXPECT_EQ(once.Levels->Mean, levels->Mean);
        EXPECT_EQ(once.Levels->Rms, levels->Rms);
        EXPECT_EQ(once.Hertz(Rate), MeasureFrequency(c.sound, *levels, Rate));
    }
}

}  // namespace
