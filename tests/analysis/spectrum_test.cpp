/*
 * Checks the scaling of computed spectra, the cache behind them and the refusal of bad requests.
 * Known sines and noise go through `ComputeSpectrum`, which takes its plan and window from an
 * `FftPlanCache`, and the amplitudes are compared with levels worked out by hand. Sines test the
 * peak scaling and noise tests the bandwidth figure, so together they tie down both corrections a
 * window needs. Further tests look at the cache and FFTW's wisdom directly, without a signal.
 */
#include "analysis/spectrum.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "analysis/built_in_wisdom.h"
#include "analysis/test_signals.h"

namespace {

constexpr double Rate = 48000.0;

// A full-scale sine centred on a bin reads 0 dBFS there in every window; the
// flat-top reads it within its scalloping anywhere between bins.
TEST(Spectrum, FullScaleSineReadsZeroDbfsInEveryWindow) {
    FftPlanCache cache;
    constexpr int Size = 8192;
    // Bin 171 of 8192 points at 48 kHz is 1001.95 Hz; a whole number of periods fits the block, so
    // the reading has no scalloping loss.
    const double onBin = 171 * Rate / Size;
    for (const auto kind : AllWindowKinds) {
        SCOPED_TRACE(std::string(WindowName(kind)));
        const auto x = Tones({{onBin, 1.0, 0.4}}, Rate, Size);
        const Spectrum spectrum = ComputeSpectrum(cache, x, Rate, Size, kind);
        ASSERT_EQ(spectrum.BinCount(), Size / 2 + 1);
        EXPECT_NEAR(AmplitudeToDbfs(spectrum.Amplitude[171]), 0.0, 1e-6);
        EXPECT_NEAR(spectrum.BinHertz(), Rate / Size, 1e-12);
    }
    // Half a bin is the farthest a tone can be from its nearest bin, so it is the worst case.
    for (const double between : {0.0, 0.25, 0.5}) {
        const auto x = Tones({{(171 + between) * Rate / Size, 0.5, 1.0}}, Rate, Size);
        const Spectrum spectrum = ComputeSpectrum(cache, x, Rate, Size, WindowKind::FlatTop);
        const double highest =
            *std::max_element(spectrum.Amplitude.begin(), spectrum.Amplitude.end());
        EXPECT_NEAR(AmplitudeToDbfs(highest), -6.0206, 0.02) << between;
    }
}

TEST(Spectrum, SixteenBitSamplesAreScaledToFullScale) {
    FftPlanCache cache;
    constexpr int Size = 1024;
    const auto x = To16Bit(Tones({{64 * Rate / Size, 0.25, 0.0}}, Rate, Size));
    const Spectrum spectrum =
        ComputeSpectrum(cache, std::span<const std::int16_t>(x), Rate, Size, WindowKind::Hann);
    // A quarter of full scale is 20 * log10(0.25) = -12.04 dB. The tolerance leaves room for the
    // rounding to 16 bits.
    EXPECT_NEAR(AmplitudeToDbfs(spectrum.Amplitude[64]), -12.041, 0.01);
}

// White noise's power summed over the bins, each divided by the window's noise
// bandwidth, is the noise's power whatever the window.
TEST(Spectrum, NoiseSumsToItsPowerInEveryWindow) {
    FftPlanCache cache;
    constexpr int Size = 65536;
    std::vector<double> x(Size, 0.0);
    AddWhiteNoise(x, 0.01, 7);
    for (const auto kind : AllWindowKinds) {
        const Spectrum spectrum = ComputeSpectrum(cache, x, Rate, Size, kind);
        double power = 0.0;
        // The bins at 0 Hz and at half the rate are left out: they have no mirrored partner, so
        // halving the squared amplitude does not give their power.
        for (std::size_t k = 1; k + 1 < spectrum.BinCount(); ++k) {
            // A sine of amplitude A has the power A * A / 2. The window spreads noise into
            // neighbouring bins, and dividing by its noise bandwidth takes out what the sum counts
            // more than once.
            power += spectrum.Amplitude[k] * spectrum.Amplitude[k] / 2 / spectrum.NoiseBandwidth;
        }
        // 1e-4 is the noise's power, the square of its sigma of 0.01.
        EXPECT_NEAR(10 * std::log10(power / 1e-4), 0.0, 0.1) << WindowName(kind);
    }
}

TEST(Spectrum, PlansAreMadeOncePerSize) {
    FftPlanCache cache;
    FftPlan& first = cache.Plan(4096);
    // Addresses are compared, since a second plan of the same size would look the same by its
    // values.
    EXPECT_EQ(&cache.Plan(4096), &first);
    EXPECT_NE(&cache.Plan(2048), &first);
    EXPECT_EQ(&cache.WindowOf(WindowKind::Hann, 4096), &cache.WindowOf(WindowKind::Hann, 4096));
    FftPlanCache other;
    EXPECT_EQ(&other.WindowOf(WindowKind::Hann, 4096), &cache.WindowOf(WindowKind::Hann, 4096))
        << "caches share their windows";
    for (const int size : {1024, 65536}) {
        EXPECT_EQ(cache.Plan(size).Size(), size);
        EXPECT_EQ(cache.Plan(size).Output().size(), static_cast<std::size_t>(size / 2 + 1));
    }
}

// The wisdom made at build time is FFTW's own and covers every size: each is
// planned from it alone, without the planner's search.
TEST(Spectrum, BuiltInWisdomPlansEverySizeWithoutASearch) {
    FftPlanCache cache;
    cache.Plan(MinFftSize);  // the cache offers the wisdom before its first plan
    // FFTW returns zero when it cannot read the text as wisdom.
    ASSERT_NE(fftw_import_wisdom_from_string(BuiltInFftWisdom), 0);
    for (int size = MinFftSize; size <= MaxFftSize; size *= 2) {
        SCOPED_TRACE(size);
        double* input = fftw_alloc_real(static_cast<std::size_t>(size));
        fftw_complex* output = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        // With `FFTW_WISDOM_ONLY` the planner returns null instead of searching when it has no
        // wisdom for the size. The arrays are left unfilled because the plan is never run.
        fftw_plan plan =
            fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE | FFTW_WISDOM_ONLY);
        EXPECT_NE(plan, nullptr);
        if (plan != nullptr) fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
    }
}

TEST(Spectrum, BadRequestsAreRefusedWithAMessage) {
    FftPlanCache cache;
    const std::vector<double> x(4096, 0.0);
    struct Case {
        int Size;
        double Rate;
        std::size_t Samples;
        const char* Message;
    };
    // Each case breaks one rule, and `Message` is the part of the text that must appear. The
    // request for 131072 points also has too few samples, but the size must be what is reported.
    const Case cases[] = {
        {1000, Rate, 4096, "power of two from 1024 to 65536 points, not 1000"},
        {512, Rate, 4096, "not 512"},
        {131072, Rate, 4096, "not 131072"},
        {4096, Rate, 4095, "needs 4096 samples, not 4095"},
        {4096, 0.0, 4096, "rate must be positive"},
    };
    for (const Case& c : cases) {
        try {
            // `first` needs a count no larger than the span, so `Samples` must stay within the
            // 4096 of `x`.
            ComputeSpectrum(cache, std::span(x).first(c.Samples), c.Rate, c.Size, WindowKind::Hann);
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

TEST(Spectrum, SilenceReadsTheFloorNotMinusInfinity) {
    EXPECT_EQ(AmplitudeToDbfs(0.0), SilenceDbfs);
    const auto levels = LevelsDbfs(std::vector<double>{1.0, 0.1, 0.0});
    ASSERT_EQ(levels.size(), 3U);
    EXPECT_NEAR(levels[0], 0.0, 1e-12);
    EXPECT_NEAR(levels[1], -20.0, 1e-12);
    EXPECT_EQ(levels[2], SilenceDbfs);
}

}  // namespace
