/*
 * Feeds short hand-made spectra to three kinds of running average and checks the amplitudes they
 * return. The averages work on powers, so expected values are square roots of mean powers, while
 * the peak hold keeps the largest amplitude of each bin. The objects carry state from one `Add` to
 * the next, so the order of the calls within a test matters, and a reset begins again.
 */
#include "analysis/spectrum_averaging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using Bins = std::vector<double>;

Bins Amplitudes(std::span<const double> result) {
    return {result.begin(), result.end()};
}

// Averages are of power: amplitudes 1 and 0 average to sqrt(1/2), not 1/2.
TEST(ExponentialAverage, WeighsEachSpectrumOneCountthOfPower) {
    ExponentialAverage average(4);
    EXPECT_EQ(Amplitudes(average.Add(Bins{2.0, 0.0})), (Bins{2.0, 0.0}));
    const auto second = Amplitudes(average.Add(Bins{0.0, 2.0}));
    // With a count of 4 the new spectrum weighs a quarter: 4 * 0.75 + 0 * 0.25 = 3 in power.
    EXPECT_NEAR(second[0], std::sqrt(4.0 * 0.75), 1e-12);
    EXPECT_NEAR(second[1], std::sqrt(4.0 * 0.25), 1e-12);
    // A spectrum of another size starts afresh, and so does a reset.
    EXPECT_EQ(Amplitudes(average.Add(Bins{3.0, 3.0, 3.0})), (Bins{3.0, 3.0, 3.0}));
    average.Reset();
    EXPECT_EQ(Amplitudes(average.Add(Bins{1.0, 1.0, 1.0})), (Bins{1.0, 1.0, 1.0}));
}

TEST(LinearAverage, MeanOfTheLastCountSpectra) {
    LinearAverage average(3);
    const double powers[] = {1.0, 4.0, 16.0, 64.0, 0.0};
    // The mean powers after each: of 1; 1,4; 1,4,16; 4,16,64; 16,64,0.
    const double means[] = {1.0, 2.5, 7.0, 28.0, 80.0 / 3};
    for (std::size_t i = 0; i < std::size(powers); ++i) {
        const auto result = Amplitudes(average.Add(Bins{std::sqrt(powers[i])}));
        // Squared, because `Add` returns amplitudes and the means are of power.
        EXPECT_NEAR(result[0] * result[0], means[i], 1e-9) << i;
    }
    EXPECT_EQ(average.Averaged(), 3U);
    average.Add(Bins{1.0, 1.0});
    // The spectrum of two bins cannot be averaged with those of one, so only it counts.
    EXPECT_EQ(average.Averaged(), 1U);
    average.Reset();
    EXPECT_EQ(average.Averaged(), 0U);
    EXPECT_TRUE(average.Result().empty());
}

TEST(PeakHold, KeepsEachBinsHighestUntilReset) {
    PeakHold hold;
    hold.Add(Bins{1.0, 5.0, 2.0});
    EXPECT_EQ(Amplitudes(hold.Add(Bins{3.0, 1.0, 2.5})), (Bins{3.0, 5.0, 2.5}));
    hold.Reset();
    EXPECT_EQ(Amplitudes(hold.Add(Bins{0.5, 0.5, 0.5})), (Bins{0.5, 0.5, 0.5}));
}

TEST(SpectrumAveraging, CountBelowOneIsRefused) {
    EXPECT_THROW(ExponentialAverage(0), std::invalid_argument);
    EXPECT_THROW(LinearAverage(-2), std::invalid_argument);
}

}  // namespace
