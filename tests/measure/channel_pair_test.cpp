#include "measure/channel_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "measure/signal_measures.h"

namespace {

// peak * sin(2π hertz t + start) + offset, with the phase in degrees.
std::vector<std::int16_t> Sine(double hertz, double rate, double peak, std::size_t count,
                               double degrees, double offset = 0.0) {
    const double start = 0.7 + degrees * std::numbers::pi / 180.0;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lrint(
            offset +
            peak * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate + start)));
    }
    return samples;
}

// The fundamental as the readout finds it: channel 1's crossings.
std::optional<double> Fundamental(const std::vector<std::int16_t>& channel1, double rate) {
    const auto levels = MeasureLevels(channel1);
    return levels ? MeasureFrequency(channel1, *levels, rate) : std::nullopt;
}

// The difference of two angles in degrees, the short way round.
double AngleBetween(double a, double b) {
    return std::remainder(a - b, 360.0);
}

struct PairCase {
    std::string name;
    double rate;
    double hertz;
    std::size_t count;
    double peak1;
    double peak2;
    double degrees;  // channel 2 against channel 1
    double offset1;
    double offset2;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

// Screens at several rates, frequencies and widths, none a whole number of
// periods; each at the four phases.
std::vector<PairCase> PairCases() {
    struct Screen {
        const char* name;
        double rate;
        double hertz;
        std::size_t count;
        double peak1;
        double peak2;
        double offset1;
        double offset2;
    };
    const Screen screens[] = {
        // 3125 samples (625 pixels of 5): 141.7 periods.
        {"KilohertzAt22050", 22050, 1000, 3125, 16000, 8000, 0, 0},
        // 2.27 periods: the fit has little to go on, and a plain windowed DFT fails here.
        {"TwoPeriodsAt22050", 22050, 50, 1000, 12000, 20000, 0, 0},
        // 1920 pixels of 10 samples: 14.9 periods of a low tone, offsets on both.
        {"LowToneAt48000", 48000, 37.3, 19200, 10000, 3000, 1500, -800},
        // 1729 pixels of 10 samples at the fastest rate.
        {"AudioToneAt190000", 190000, 440, 17290, 25000, 25000, 0, 0},
        // 626 samples of a tone near a third of the rate: 96.6 periods, 6.5 samples each.
        {"HighToneAt8000", 8000, 1234.5, 626, 9000, 14000, 0, 300},
    };
    const std::pair<const char*, double> phases[] = {
        {"InPhase", 0.0}, {"Leads90", 90.0}, {"Lags135", -135.0}, {"Opposite", 180.0}};
    std::vector<PairCase> cases;
    for (const Screen& s : screens) {
        for (const auto& [phaseName, degrees] : phases) {
            cases.push_back({std::string(s.name) + phaseName, s.rate, s.hertz, s.count, s.peak1,
                             s.peak2, degrees, s.offset1, s.offset2});
        }
    }
    return cases;
}

class ChannelPairAccuracy : public testing::TestWithParam<PairCase> {};

TEST_P(ChannelPairAccuracy, CleanSinesReadTheirPhaseAndGain) {
    const PairCase& c = GetParam();
    const auto channel1 = Sine(c.hertz, c.rate, c.peak1, c.count, 0.0, c.offset1);
    const auto channel2 = Sine(c.hertz, c.rate, c.peak2, c.count, c.degrees, c.offset2);
    const auto hertz = Fundamental(channel1, c.rate);
    ASSERT_TRUE(hertz);
    const auto pair = MeasureChannelPair(channel1, channel2, hertz, c.rate);
    ASSERT_TRUE(pair);
    EXPECT_NEAR(AngleBetween(pair->PhaseDegrees, c.degrees), 0.0, 0.1) << pair->PhaseDegrees;
    EXPECT_GT(pair->PhaseDegrees, -180.0);
    EXPECT_LE(pair->PhaseDegrees, 180.0);
    EXPECT_NEAR(pair->GainDb, 20 * std::log10(c.peak2 / c.peak1), 0.01);
}

TEST_P(ChannelPairAccuracy, SmallNoiseMovesTheFiguresLittle) {
    const PairCase& c = GetParam();
    auto channel1 = Sine(c.hertz, c.rate, c.peak1, c.count, 0.0, c.offset1);
    auto channel2 = Sine(c.hertz, c.rate, c.peak2, c.count, c.degrees, c.offset2);
    // Noise at 1 % of each channel's peak, independent between the channels.
    std::mt19937 random(22);
    const auto addNoise = [&](std::vector<std::int16_t>& samples, double peak) {
        std::normal_distribution<double> noise(0.0, 0.01 * peak);
        for (std::int16_t& s : samples) {
            s = static_cast<std::int16_t>(
                std::clamp(std::lrint(s + noise(random)), -32768L, 32767L));
        }
    };
    addNoise(channel1, c.peak1);
    addNoise(channel2, c.peak2);
    const auto pair = MeasureChannelPair(channel1, channel2, Fundamental(channel1, c.rate), c.rate);
    ASSERT_TRUE(pair);
    EXPECT_NEAR(AngleBetween(pair->PhaseDegrees, c.degrees), 0.0, 0.3) << pair->PhaseDegrees;
    EXPECT_NEAR(pair->GainDb, 20 * std::log10(c.peak2 / c.peak1), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Screens, ChannelPairAccuracy, testing::ValuesIn(PairCases()),
                         [](const testing::TestParamInfo<PairCase>& info) {
                             return info.param.name;
                         });

TEST(ChannelPair, PositiveWhenChannelTwoLeads) {
    // Channel 1 a sine, channel 2 a cosine of the same frequency: channel 2 reaches
    // its peak a quarter period before channel 1 does. That reads +90, and the
    // channels swapped read -90.
    const double rate = 48000;
    std::vector<std::int16_t> sine(4000);
    std::vector<std::int16_t> cosine(4000);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        const double angle = 2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate;
        sine[i] = static_cast<std::int16_t>(std::lrint(10000 * std::sin(angle)));
        cosine[i] = static_cast<std::int16_t>(std::lrint(10000 * std::cos(angle)));
    }
    const auto leads = MeasureChannelPair(sine, cosine, Fundamental(sine, rate), rate);
    ASSERT_TRUE(leads);
    EXPECT_NEAR(leads->PhaseDegrees, 90.0, 0.1);
    const auto lags = MeasureChannelPair(cosine, sine, Fundamental(cosine, rate), rate);
    ASSERT_TRUE(lags);
    EXPECT_NEAR(lags->PhaseDegrees, -90.0, 0.1);
}

TEST(ChannelPair, OppositeChannelsReadTheUpperEndOfTheRange) {
    // Channel 2 the exact negative of channel 1: the angle is both +180 and -180;
    // the figure is the one in (-180, 180] and its text never reads -180.
    const auto channel1 = Sine(1000, 44100, 12000, 3000, 0.0);
    std::vector<std::int16_t> channel2(channel1.size());
    for (std::size_t i = 0; i < channel1.size(); ++i) {
        channel2[i] = static_cast<std::int16_t>(-channel1[i]);
    }
    const auto pair = MeasureChannelPair(channel1, channel2, Fundamental(channel1, 44100), 44100);
    ASSERT_TRUE(pair);
    EXPECT_GT(pair->PhaseDegrees, 179.9);
    EXPECT_LE(pair->PhaseDegrees, 180.0);
    EXPECT_EQ(PhaseText(pair->PhaseDegrees), "+180.0\u00B0");
    EXPECT_NEAR(pair->GainDb, 0.0, 1e-9);
}

TEST(ChannelPair, NoFigureRatherThanAWrongOne) {
    const double rate = 22050;
    const auto tone = Sine(1000, rate, 12000, 2000, 0.0);
    const auto other = Sine(1000, rate, 9000, 2000, 45.0);
    const auto hertz = Fundamental(tone, rate);
    ASSERT_TRUE(hertz);
    std::vector<std::int16_t> silence(2000, 0);
    // A quiet input's hiss: a few units either way.
    std::vector<std::int16_t> hiss(2000);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> units(-8, 8);
    for (std::int16_t& s : hiss) s = static_cast<std::int16_t>(units(random));
    // Channel 2 carrying another tone, loud.
    const auto otherTone = Sine(3310, rate, 15000, 2000, 0.0);
    const std::vector<std::int16_t> shorter(other.begin(), other.begin() + 1999);

    EXPECT_TRUE(MeasureChannelPair(tone, other, hertz, rate));
    EXPECT_FALSE(MeasureChannelPair(tone, other, std::nullopt, rate)) << "no frequency";
    EXPECT_FALSE(MeasureChannelPair(tone, silence, hertz, rate)) << "channel 2 silent";
    EXPECT_FALSE(MeasureChannelPair(tone, hiss, hertz, rate)) << "channel 2 hiss";
    EXPECT_FALSE(MeasureChannelPair(silence, other, hertz, rate)) << "channel 1 silent";
    EXPECT_FALSE(MeasureChannelPair(hiss, other, hertz, rate)) << "channel 1 hiss";
    EXPECT_FALSE(MeasureChannelPair(tone, otherTone, hertz, rate)) << "channel 2 another tone";
    EXPECT_FALSE(MeasureChannelPair(tone, shorter, hertz, rate)) << "lengths differ";
    EXPECT_FALSE(MeasureChannelPair({}, {}, hertz, rate)) << "no samples";
    // 2000 samples hold 0.9 periods of 9.9 Hz.
    EXPECT_FALSE(MeasureChannelPair(tone, other, 9.9, rate)) << "under one period";
    EXPECT_TRUE(MeasureChannelPair(Sine(11.1, rate, 12000, 2000, 0.0),
                                   Sine(11.1, rate, 12000, 2000, 30.0), 11.1, rate))
        << "just over one period";
    EXPECT_FALSE(MeasureChannelPair(tone, other, rate / 2, rate)) << "half the rate";
    EXPECT_FALSE(MeasureChannelPair(tone, other, rate, rate)) << "the rate";
    EXPECT_FALSE(MeasureChannelPair(tone, other, -1000.0, rate)) << "negative";
    EXPECT_FALSE(MeasureChannelPair(tone, other, std::nan(""), rate)) << "not a number";
    EXPECT_FALSE(MeasureChannelPair(tone, other, hertz, 0.0)) << "no rate";
}

TEST(ChannelPair, PhaseAndGainTexts) {
    const std::pair<double, const char*> phases[] = {
        {90.0, "+90.0\u00B0"},     {-135.0, "-135.0\u00B0"}, {0.04, "0.0\u00B0"},
        {-0.04, "0.0\u00B0"},      {180.0, "+180.0\u00B0"},  {179.96, "+180.0\u00B0"},
        {-179.96, "+180.0\u00B0"}, {-179.94, "-179.9\u00B0"}};
    for (const auto& [degrees, text] : phases) EXPECT_EQ(PhaseText(degrees), text) << degrees;
    const std::pair<double, const char*> gains[] = {
        {-6.0206, "-6.02 dB"}, {3.1, "+3.10 dB"}, {0.001, "0.00 dB"}, {-0.004, "0.00 dB"}};
    for (const auto& [decibels, text] : gains) EXPECT_EQ(GainText(decibels), text) << decibels;
}

}  // namespace
