#include "analysis/sine_distortion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/test_signals.h"

namespace {

double DbToAmplitude(double db) {
    return std::pow(10.0, db / 20);
}

// 1 kHz with its second harmonic at -40 dB and its third at -50 dB:
// THD = sqrt(0.01^2 + 0.00316^2) = 1.049 %, -39.59 dB.
TEST(SineDistortion, ThdOfKnownHarmonics) {
    FftPlanCache cache;
    constexpr double Rate = 48000.0;
    constexpr int Size = 65536;
    for (const double phase : {0.0, 1.3}) {
        const auto x = Tones({{1000.0, 0.5, phase},
                              {2000.0, 0.5 * DbToAmplitude(-40), 0.7},
                              {3000.0, 0.5 * DbToAmplitude(-50), 2.0}},
                             Rate, Size);
        const auto figures = AnalyseSine(cache, x, Rate, Size);
        ASSERT_TRUE(figures);
        EXPECT_NEAR(figures->FundamentalHertz, 1000.0, 0.01);
        EXPECT_NEAR(figures->FundamentalDbfs, -6.0206, 0.01);
        EXPECT_NEAR(figures->ThdPercent, 1.049, 0.01);
        EXPECT_NEAR(figures->ThdDb, -39.59, 0.01);
        ASSERT_EQ(figures->Harmonics.size(), 9U);  // 2 to 10 kHz
        EXPECT_NEAR(figures->Harmonics[0].RelativeDb, -40.0, 0.01);
        EXPECT_NEAR(figures->Harmonics[1].RelativeDb, -50.0, 0.01);
        EXPECT_LT(figures->Harmonics[2].RelativeDb, -150.0);
        // Without noise, THD+N is the THD.
        EXPECT_NEAR(figures->ThdNoisePercent, 1.049, 0.01);
        EXPECT_NEAR(figures->SinadDb, 39.59, 0.01);
    }
}

// Harmonics at or above half the rate are not counted: at 44,100 Hz a 5 kHz
// tone has its 2nd to 4th only.
TEST(SineDistortion, OnlyHarmonicsBelowHalfTheRate) {
    FftPlanCache cache;
    constexpr double Rate = 44100.0;
    const auto x = Tones({{5000.0, 0.5, 0.0}, {20000.0, 0.005, 0.0}}, Rate, 16384);
    const auto figures = AnalyseSine(cache, x, Rate, 16384);
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->Harmonics.size(), 3U);
    EXPECT_EQ(figures->Harmonics.back().Order, 4);
    EXPECT_NEAR(figures->ThdDb, -40.0, 0.05);
    EXPECT_EQ(figures->BandHighHertz, 20000.0);
}

// White noise of known power beside a sine: the SNR over 20 Hz to 20 kHz (or half
// the rate), and the noise floor per bin.
TEST(SineDistortion, SnrOfASineInWhiteNoise) {
    FftPlanCache cache;
    constexpr int Size = 32768;
    struct Case {
        double Rate;
        double SnrDb;  // over the whole band up to half the rate
    };
    const Case cases[] = {{48000.0, 60.0}, {48000.0, 90.0}, {32000.0, 75.0}, {96000.0, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.SnrDb) + " dB");
        const double amplitude = 0.7;
        const double noisePower = amplitude * amplitude / 2 / std::pow(10.0, c.SnrDb / 10);
        auto x = Tones({{997.0, amplitude, 0.5}}, c.Rate, Size);
        AddWhiteNoise(x, std::sqrt(noisePower), 11);
        const auto figures = AnalyseSine(cache, x, c.Rate, Size);
        ASSERT_TRUE(figures);
        const double bandShare = (std::min(20000.0, c.Rate / 2) - 20.0) / (c.Rate / 2);
        const double expected = c.SnrDb - 10 * std::log10(bandShare);
        EXPECT_NEAR(figures->SnrDb, expected, 0.3);
        // SINAD takes the noise up to half the rate.
        EXPECT_NEAR(figures->SinadDb, c.SnrDb, 0.3);
        const double perBin = 10 * std::log10(noisePower / (Size / 2) / 0.5);
        EXPECT_NEAR(figures->NoiseFloorDbPerBin, perBin, 0.3);
    }
}

// A full-scale sine rounded to 16 bits has the quantisation noise of 16 bits,
// 6.02 * 16 + 1.76 = 98.1 dB below it over the whole band to half the rate, over
// which SINAD is measured. The reading may lose up to 2 dB to the window's leakage
// but may never read better than the noise allows, at any rate: at 48 kHz a band
// ending at 20 kHz would leave out the noise above it and read 98.5 dB.
TEST(SineDistortion, SixteenBitSineReadsTheQuantisationLimit) {
    FftPlanCache cache;
    constexpr int Size = 65536;
    for (const double rate : {32000.0, 40000.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        const auto x = To16Bit(Tones({{997.0, 32767.0 / 32768.0, 0.25}}, rate, Size));
        const auto figures = AnalyseSine(cache, std::span<const std::int16_t>(x), rate, Size);
        ASSERT_TRUE(figures);
        const double limit = 98.09;
        EXPECT_LE(figures->SinadDb, limit + 0.2);
        EXPECT_GE(figures->SinadDb, limit - 2.0);
        EXPECT_EQ(figures->SinadBandHighHertz, rate / 2);
        EXPECT_NEAR(figures->FundamentalDbfs, 0.0, 0.01);
    }
}

TEST(SineDistortion, SilenceHasNoFigures) {
    FftPlanCache cache;
    const std::vector<double> x(4096, 0.0);
    EXPECT_FALSE(AnalyseSine(cache, x, 48000.0, 4096));
}

}  // namespace
