/*
 * Pins the exact readout and trigger text, down to rounding, decimals and the dashes for absent
 * values.
 */
#include "measure/readout_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadoutText, AllValuesWithTheirUnits) {
    SignalLevels levels;
    levels.Min = -1000;
    levels.Max = 1000;
    levels.Rms = 707.1;
    levels.Mean = -0.01;
    // The swing of 2000 times 0.001 gives 2.000 v; the mean of -0.00001 v rounds to zero and drops
    // its minus sign.
    EXPECT_EQ(ReadoutText(440.0, levels, 0.001, 3),
              "f 440.0 Hz  T 2.273 ms  p-p 2.000 v  rms 0.707 v  mean 0.000 v");
}

TEST(ReadoutText, DashesWhereNothingIsMeasured) {
    // Default levels count as measured and print zeros; a missing value prints a dash.
    SignalLevels silence;
    EXPECT_EQ(ReadoutText(std::nullopt, silence, 0.001, 4),
              "f \u2014  T \u2014  p-p 0.0000 v  rms 0.0000 v  mean 0.0000 v");
    EXPECT_EQ(ReadoutText(std::nullopt, std::nullopt, 0.001, 4),
              "f \u2014  T \u2014  p-p \u2014  rms \u2014  mean \u2014");
}

TEST(ReadoutText, NumbersAndTrigger) {
    // Decimals shrink as the frequency grows: 37.30, 440.0, 12346.
    EXPECT_EQ(FrequencyText(37.3), "37.30 Hz");
    EXPECT_EQ(FrequencyText(12345.6), "12346 Hz");
    EXPECT_EQ(PeriodText(37.3), "26.810 ms");
    EXPECT_EQ(DecimalText(-0.0004, 3), "0.000");
    EXPECT_EQ(DecimalText(-0.0006, 3), "-0.001");
    EXPECT_EQ(TriggerText(EdgeDirection::Rising, 0.0, 3), "trig \u2191 0.000 v");
    EXPECT_EQ(TriggerText(EdgeDirection::Falling, -0.0123, 4), "trig \u2193 -0.0123 v");
}

}  // namespace
