#include "analysis/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

struct WindowFigures {
    WindowKind Kind;
    double CoherentGain;
    double NoiseBandwidth;  // bins
};

// Published figures of these windows.
constexpr WindowFigures Figures[] = {
    {WindowKind::Rectangular, 1.0, 1.0},
    {WindowKind::Hann, 0.5, 1.5},
    {WindowKind::BlackmanHarris, 0.35875, 2.0044},
    {WindowKind::FlatTop, 0.21557895, 3.7702},
};

TEST(Window, GainAndNoiseBandwidthOfEachWindow) {
    for (const auto& figures : Figures) {
        SCOPED_TRACE(std::string(WindowName(figures.Kind)));
        const Window window = MakeWindow(figures.Kind, 4096);
        EXPECT_NEAR(window.CoherentGain, figures.CoherentGain, 1e-9);
        EXPECT_NEAR(window.NoiseBandwidth, figures.NoiseBandwidth, 1e-3);
        // Periodic: the point after the last would be the first again.
        EXPECT_NEAR(window.Coefficients[1], window.Coefficients.back(), 1e-12);
    }
}

// The closed-form response the peak marker relies on, against the transform of
// the coefficients themselves at offsets between bins.
TEST(Window, ResponseMatchesTheTransformOfTheCoefficients) {
    constexpr int Size = 2048;
    for (const auto kind : AllWindowKinds) {
        SCOPED_TRACE(std::string(WindowName(kind)));
        const Window window = MakeWindow(kind, Size);
        for (const double offset : {0.0, 0.25, 0.5, 0.73, 1.0, 1.5, 2.6, 4.2}) {
            std::complex<double> sum = 0.0;
            for (int n = 0; n < Size; ++n) {
                sum += window.Coefficients[static_cast<std::size_t>(n)] *
                       std::polar(1.0, -2 * std::numbers::pi * offset * n / Size);
            }
            EXPECT_NEAR(WindowResponse(kind, offset), std::abs(sum) / Size, 2e-5) << offset;
        }
    }
}

// Every point is the sum of the window's cosine terms, at even and odd sizes
// (the window is worked out for half the points and mirrored).
TEST(Window, EveryPointIsTheSumOfItsCosineTerms) {
    for (const auto kind : AllWindowKinds) {
        for (const int size : {2, 3, 7, 8, 1000, 4097}) {
            SCOPED_TRACE(std::string(WindowName(kind)) + " of " + std::to_string(size));
            const Window window = MakeWindow(kind, size);
            ASSERT_EQ(window.Coefficients.size(), static_cast<std::size_t>(size));
            const auto terms = WindowCosineTerms(kind);
            for (int n = 0; n < size; ++n) {
                long double expected = 0.0L;
                for (std::size_t m = 0; m < terms.size(); ++m) {
                    expected += (m % 2 == 0 ? 1 : -1) * terms[m] *
                                std::cos(2 * std::numbers::pi_v<long double> *
                                         static_cast<long double>(m) * n / size);
                }
                ASSERT_NEAR(window.Coefficients[static_cast<std::size_t>(n)],
                            static_cast<double>(expected), 1e-15)
                    << "point " << n;
            }
        }
    }
}

TEST(Window, TooFewPointsIsRefusedWithAMessage) {
    try {
        MakeWindow(WindowKind::Hann, 1);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("at least 2 points"), std::string::npos);
    }
}

}  // namespace
