// The spectrogram's colour map: its ends, its lightness rising all the way, and
// levels outside 0..1 held at the ends.
#include "analysis/colour_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ColourMapTest, RunsFromDarkVioletToLightYellow) {
    const auto table = ColourMapTable();
    // Stops the test on a wrong size, since front() and back() need a table that is not empty.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(ColourMapSize));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(table.front(), (Rgb{0x44, 0x01, 0x54}));
    EXPECT_EQ(table.back(), (Rgb{0xFD, 0xE7, 0x25}));
    EXPECT_LT(CieLightness(table.front()), 20.0);
    EXPECT_GT(CieLightness(table.back()), 85.0);
    // The middle is the map's blue-green, not a grey.
    const Rgb middle = ColourOf(0.5);
    EXPECT_GT(middle.G, middle.R + 80);
    EXPECT_GT(middle.B, middle.R + 80);
}

TEST(ColourMapTest, EveryEntryIsLighterThanTheOneBelow) {
    const auto table = ColourMapTable();
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Strictly greater, so two neighbours of equal lightness fail as well.
        EXPECT_GT(CieLightness(table[i]), CieLightness(table[i - 1])) << "entry " << i;
    }
}

TEST(ColourMapTest, LevelsOutsideTheRangeTakeTheEnds) {
    const auto table = ColourMapTable();
    EXPECT_EQ(ColourOf(-3.0), table.front());
    EXPECT_EQ(ColourOf(7.0), table.back());
    // NaN compares false with everything, so a plain clamp would let it through; it has to end up
    // at the dark end.
    EXPECT_EQ(ColourOf(std::numeric_limits<double>::quiet_NaN()), table.front());
    EXPECT_EQ(ColourOf(-std::numeric_limits<double>::infinity()), table.front());
    EXPECT_EQ(ColourOf(1.0), table.back());
}

TEST(ColourMapTest, LightnessOfKnownColours) {
    EXPECT_NEAR(CieLightness({0, 0, 0}), 0.0, 1e-9);
    EXPECT_NEAR(CieLightness({255, 255, 255}), 100.0, 1e-3);
    // Grey 128 is about 0.216 of white's linear light on the sRGB curve, and 116 times the cube
    // root of that, less 16, is 53.585.
    EXPECT_NEAR(CieLightness({128, 128, 128}), 53.585, 0.01);
}

}  // namespace
