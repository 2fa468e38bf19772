/*
 * Checks the highest-peak search on spectra of generated tones whose frequency and amplitude are
 * known. Each test builds a signal, computes its spectrum with a chosen window and compares the
 * peak found with what went in, or expects none for silence.
 */
#include "analysis/peak_marker.h"

#include <gtest/gtest.h>

#include "analysis/test_signals.h"

namespace {

constexpr double Rate = 48000.0;
constexpr int Size = 8192;  // 5.86 Hz bins

// The tolerances are below a fiftieth of a bin, so returning the nearest bin's centre would fail:
// half a bin off is 2.93 Hz.
struct MarkerCase {
    WindowKind Window;
    double ToleranceHertz;
};

// On a bin (1000.0 is 170.67 bins), a quarter and a half bin off, at several
// phases: the marker's frequency and level.
TEST(PeakMarker, ReadsASineBetweenBinsInEveryWindow) {
    const MarkerCase cases[] = {
        {WindowKind::BlackmanHarris, 0.05},
        {WindowKind::Hann, 0.1},
        {WindowKind::FlatTop, 0.05},
        {WindowKind::Rectangular, 0.1},
    };
    const double binHertz = Rate / Size;
    FftPlanCache cache;
    for (const MarkerCase& c : cases) {
        for (const double hertz :
             {1000.0, 1003.7, 171 * binHertz, 171.25 * binHertz, 171.5 * binHertz, 7919.3}) {
            for (const double phase : {0.0, 0.9, 2.1, 4.4}) {
                SCOPED_TRACE(std::string(WindowName(c.Window)) + " " + std::to_string(hertz) +
                             " Hz, phase " + std::to_string(phase));
                const auto x = Tones({{hertz, 0.5, phase}}, Rate, Size);
                const auto peak = FindHighestPeak(ComputeSpectrum(cache, x, Rate, Size, c.Window));
                // Ends the test before an empty result is dereferenced below.
                ASSERT_TRUE(peak);
                EXPECT_NEAR(peak->Hertz, hertz, c.ToleranceHertz);
                // Amplitude 0.5 against a full scale of 1 is 20 log10(0.5) = -6.0206 dB.
                EXPECT_NEAR(peak->LevelDbfs, -6.0206, 0.05);
            }
        }
    }
}

// A weaker tone and DC beside the sine do not take the marker.
TEST(PeakMarker, FindsTheHighestOfSeveralAndLeavesDcOut) {
    FftPlanCache cache;
    auto x = Tones({{440.0, 0.1, 0.2}, {3000.0, 0.3, 1.0}}, Rate, Size);
    for (double& v : x) {
        // The offset is larger than either tone's amplitude, so a search that counted DC would
        // pick it.
        v += 0.5;
    }
    const auto peak =
        FindHighestPeak(ComputeSpectrum(cache, x, Rate, Size, WindowKind::BlackmanHarris));
    ASSERT_TRUE(peak);
    EXPECT_NEAR(peak->Hertz, 3000.0, 0.05);
    EXPECT_NEAR(peak->Amplitude, 0.3, 0.001);
}

TEST(PeakMarker, SilenceHasNoPeak) {
    FftPlanCache cache;
    const std::vector<double> x(Size, 0.0);
    // With every sample zero no bin stands out, and the result must be empty rather than a peak at
    // some arbitrary frequency.
    EXPECT_FALSE(FindHighestPeak(ComputeSpectrum(cache, x, Rate, Size, WindowKind::Hann)));
}

}  // namespace
