/*
 * Pins the exact text of the cursor lines, for times and for levels: units, decimals, signs and
 * the dash for a missing frequency.
 */
#include "measure/cursor_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorText, TimesChooseTheirUnit) {
    // -0.0000001 s is -0.0001 ms, which rounds to zero and must print without its minus sign.
    const struct {
        double Seconds;
        const char* Text;
    } cases[] = {
        {0.0, "0.000 ms"},        {0.0022675, "2.268 ms"}, {-0.0113379, "-11.338 ms"},
        {0.9994, "999.400 ms"},   {1.0, "1.0000 s"},       {12.34567, "12.3457 s"},
        {-0.0000001, "0.000 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(CursorTimeValueText(c.Seconds), c.Text) << c.Seconds;
}

TEST(CursorText, TimeLineWithDifferenceAndFrequency) {
    EXPECT_EQ(CursorTimeText(0.001, 0.003268),
              "t1 1.000 ms  t2 3.268 ms  \u0394t 2.268 ms  1/\u0394t 440.9 Hz");
    // t2 left of t1: the difference is negative, the frequency is not.
    EXPECT_EQ(CursorTimeText(0.02, 0.01),
              "t1 20.000 ms  t2 10.000 ms  \u0394t -10.000 ms  1/\u0394t 100.0 Hz");
    // Equal times give a zero difference, which has no reciprocal, so a dash replaces the
    // frequency.
    EXPECT_EQ(CursorTimeText(0.005, 0.005),
              "t1 5.000 ms  t2 5.000 ms  \u0394t 0.000 ms  1/\u0394t \u2014");
}

TEST(CursorText, LevelLineWithDifference) {
    // The last argument sets the decimals.
    EXPECT_EQ(CursorLevelText(0.25, -0.25, 3), "V1 0.250 v  V2 -0.250 v  \u0394V -0.500 v");
    EXPECT_EQ(CursorLevelText(-0.01, 0.02, 4), "V1 -0.0100 v  V2 0.0200 v  \u0394V 0.0300 v");
}

}  // namespace
