// The middle edits on small recordings: every sample of the result is compared, so
// a sample changed that should not be, or a factor, level or index off by one, shows.

#include "samples/middle_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

// Samples First .. Last (inclusive) of one value; the default stretch is empty.
struct Stretch {
    std::int64_t First = 0;
    std::int64_t Last = -1;
    std::int16_t Value = 0;
};
using Stretches = std::array<Stretch, 8>;

Stretch At(std::int64_t k, std::int16_t value) {
    return {k, k, value};
}

void Apply(Samples& s, const Stretches& stretches) {
    for (const Stretch& st : stretches) {
        for (std::int64_t k = st.First; k <= st.Last; ++k) s[std::size_t(k)] = st.Value;
    }
}

// Count samples of one value, with some stretches set apart.
struct Fixture {
    std::size_t Count;
    std::int16_t Fill;
    Stretches Set;
};

struct EditCase {
    const char* Name;
    MiddleEdit Kind;
    Fixture Input;
    std::int64_t B;
    std::int64_t E;
    bool Acts;
    // Every sample that differs from the input afterwards.
    Stretches Changed;
};

void ExpectSamples(const Samples& got, const Samples& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        if (got[k] != expected[k])
            ADD_FAILURE() << "sample " << k << " is " << got[k] << ", expected " << expected[k];
    }
}

void ApplyAndCompare(const EditCase& c) {
    SCOPED_TRACE(c.Name);
    Samples s(c.Input.Count, c.Input.Fill);
    Apply(s, c.Input.Set);
    Samples expected = s;
    Apply(expected, c.Changed);
    EXPECT_EQ(EditMiddle(c.Kind, s, c.B, c.E), c.Acts);
    ExpectSamples(s, expected);
}

// Two-sided fade over samples of 1000 from B to B + 20: i1 = B + 2, i9 = B + 18, three
// fade steps from each end, then i1 .. i9 scaled by 0.997^4 (i1 and i9 once more).
Stretches ShortFade(std::int64_t b) {
    return {At(b, 997),      At(b + 1, 994),  At(b + 2, 979), Stretch{b + 3, b + 17, 988},
            At(b + 18, 979), At(b + 19, 994), At(b + 20, 997)};
}

Stretches ShortFadeFrom(Stretch first, Stretch second, Stretch third) {
    Stretches stretches = ShortFade(10);
    stretches[0] = first;
    stretches[1] = second;
    stretches[2] = third;
    return stretches;
}

TEST(PressMiddle, FadesBothEndsClampsToTheNeighbouringLevelAndLowersTheMiddle) {
    const EditCase cases[] = {
        {"short span", MiddleEdit::Press, {40, 1000, {}}, 10, 30, true, ShortFade(10)},
        // B itself is 300; 994 is held at that level, the next is held and then scaled.
        {"level before B holds the fade-in",
         MiddleEdit::Press,
         {40, 1000, {Stretch{0, 10, 300}}},
         10,
         30,
         true,
         ShortFadeFrom(At(10, 299), At(11, 300), At(12, 296))},
        // |-32768| is 32768: the fade passes unclamped instead of becoming full-scale.
        // Each -32768 is the last sample the level search meets.
        {"-32768 around the marks",
         MiddleEdit::Press,
         {40, 30000, {At(0, -32768), At(39, -32768)}},
         10,
         30,
         true,
         {At(10, 29910), At(11, 29820), At(12, 29376), Stretch{13, 27, 29642}, At(28, 29376),
          At(29, 29820), At(30, 29910)}},
        {"silence before B silences the fade-in",
         MiddleEdit::Press,
         {40, 1000, {Stretch{0, 10, 0}}},
         10,
         30,
         true,
         ShortFadeFrom(Stretch{}, At(11, 0), At(12, 0))},
        // 500 x 0.997 is exactly 498.5.
        {"tie rounds to even",
         MiddleEdit::Press,
         {40, 1000, {At(10, 500)}},
         10,
         30,
         true,
         ShortFadeFrom(At(10, 498), At(11, 994), At(12, 979))},
        // B < 2100: the level comes from samples 0 .. B only.
        {"B near the start",
         MiddleEdit::Press,
         {40, 1000, {At(0, 600), Stretch{1, 3, 200}}},
         3,
         23,
         true,
         {At(3, 199), At(4, 600), At(5, 593), Stretch{6, 20, 988}, At(21, 979), At(22, 994),
          At(23, 997)}},
        // The level after E comes from E alone.
        {"E at the last sample",
         MiddleEdit::Press,
         {40, 1000, {At(39, 100)}},
         19,
         39,
         true,
         {At(19, 997), At(20, 994), At(21, 979), Stretch{22, 36, 988}, At(37, 99), At(38, 100)}},
        // B - 2100 and E + 2100 count, one further does not.
        {"2101 samples on each side",
         MiddleEdit::Press,
         {4400,
          0,
          {At(49, 30000), At(50, 400), Stretch{2151, 2169, 1000}, At(4270, 600), At(4271, 30000)}},
         2150,
         2170,
         true,
         {At(2151, 400), At(2152, 395), Stretch{2153, 2167, 988}, At(2168, 593), At(2169, 600)}},
        // B = E: the one sample is faded from both sides, then scaled.
        {"equal marks", MiddleEdit::Press, {40, 1000, {}}, 20, 20, true, {At(20, 988)}},
        {"E = B + 1", MiddleEdit::Press, {40, 1000, {}}, 20, 21, true, {Stretch{20, 21, 991}}},
        // E < B: only the two mark samples, and only while they are at most 5 apart.
        {"E 4 before B",
         MiddleEdit::Press,
         {40, 1000, {}},
         20,
         16,
         true,
         {At(16, 997), At(20, 997)}},
        {"E 5 before B",
         MiddleEdit::Press,
         {40, 1000, {}},
         20,
         15,
         true,
         {At(15, 997), At(20, 997)}},
        {"E 6 before B", MiddleEdit::Press, {40, 1000, {}}, 20, 14, true, {}},
        {"E far before B", MiddleEdit::Press, {40, 1000, {}}, 39, 0, true, {}},
        {"E past the end", MiddleEdit::Press, {40, 1000, {}}, 10, 40, false, {}},
        {"B past the end", MiddleEdit::Press, {40, 1000, {}}, 40, 10, false, {}},
        {"mark of a click left of the trace",
         MiddleEdit::Press,
         {40, 1000, {}},
         10,
         0x7FFF'FFFD,
         false,
         {}},
        {"negative mark", MiddleEdit::Press, {40, 1000, {}}, -1, 10, false, {}},
        {"no samples", MiddleEdit::Press, {0, 0, {}}, 0, 0, false, {}},
    };
    for (const EditCase& c : cases) ApplyAndCompare(c);
}

// A span long enough for the whole fade: 74 samples from each end, then the samples up
// to the 10 % and from the 90 % point unchanged, and the middle at 0.997^75.
TEST(PressMiddle, LongSpanRunsTheFullFadeAndKeepsTheGapsToTheTenPercentPoints) {
    const std::int16_t fade[] = {997, 994, 991, 988, 985, 982, 979, 976, 973, 970, 967, 965, 962,
                                 959, 956, 953, 950, 947, 945, 942, 939, 936, 933, 930, 928, 925,
                                 922, 919, 917, 914, 911, 908, 906, 903, 900, 897, 895, 892, 889,
                                 887, 884, 881, 879, 876, 874, 871, 868, 866, 863, 861, 858, 855,
                                 853, 850, 848, 845, 843, 840, 838, 835, 833, 830, 828, 825, 823,
                                 820, 818, 815, 813, 810, 808, 805, 803, 801};
    static_assert(std::size(fade) == 74);
    Samples s(1200, 1000);
    Samples expected = s;
    for (std::size_t j = 0; j < std::size(fade); ++j) {
        expected[100 + j] = fade[j];
        expected[1100 - j] = fade[j];
    }
    for (std::size_t k = 200; k <= 1000; ++k) expected[k] = 798;
    EXPECT_TRUE(PressMiddle(s, 100, 1100));
    ExpectSamples(s, expected);
}

TEST(ZeroMiddle, ScalesExactlyBToEByFourFifthsRounded) {
    const Fixture values{300,
                         10,
                         {At(100, 1000), At(101, -3), At(102, 32767), At(103, -32768), At(104, 2),
                          At(105, -2), At(106, 1), At(199, -3)}};
    // 2, -2 and 1 come back as they were (1.6, -1.6 and 0.8 rounded).
    const Stretches scaled{At(100, 800),    At(101, -2),          At(102, 26214),
                           At(103, -26214), Stretch{107, 198, 8}, At(199, -2)};

    const EditCase cases[] = {
        {"B 100, E 199", MiddleEdit::Zero, values, 100, 199, true, scaled},
        {"equal marks", MiddleEdit::Zero, values, 100, 100, true, {At(100, 800)}},
        {"E before B", MiddleEdit::Zero, values, 199, 100, true, {}},
        {"odd values", MiddleEdit::Zero, {10, 7, {}}, 0, 9, true, {Stretch{0, 9, 6}}},
        {"E at the last sample", MiddleEdit::Zero, {10, 5, {}}, 7, 9, true, {Stretch{7, 9, 4}}},
        {"B at 0", MiddleEdit::Zero, {10, -5, {}}, 0, 1, true, {Stretch{0, 1, -4}}},
        {"E past the end", MiddleEdit::Zero, {10, 5, {}}, 0, 10, false, {}},
        {"B past the end", MiddleEdit::Zero, {10, 5, {}}, 10, 9, false, {}},
        {"negative mark", MiddleEdit::Zero, {10, 5, {}}, 0, -1, false, {}},
    };
    for (const EditCase& c : cases) ApplyAndCompare(c);
}

// Every sample value, in a span short enough to be worked sample by sample and in one
// long enough for the edits to look results up: both agree with the rounded product.
TEST(MiddleEdit, EverySampleValueRoundsLikeTheProduct) {
    double middleFactor = 1.0;  // after the full fade: 0.997^75
    for (int i = 0; i < 75; ++i) middleFactor *= 0.997;
    const auto expected = [](std::int16_t v, double factor) {
        return static_cast<std::int16_t>(std::nearbyint(v * factor));
    };
    for (const std::size_t n : {std::size_t{65536}, std::size_t{6 * 65536}}) {
        SCOPED_TRACE(n);
        Samples every(n);
        for (std::size_t k = 0; k < n; ++k) every[k] = static_cast<std::int16_t>(k);
        const auto last = static_cast<std::int64_t>(n) - 1;

        Samples zeroed = every;
        ASSERT_TRUE(ZeroMiddle(zeroed, 0, last));
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < n; ++k) wrong += zeroed[k] != expected(every[k], 0.8);
        EXPECT_EQ(wrong, 0U);

        Samples pressed = every;
        ASSERT_TRUE(PressMiddle(pressed, 0, last));
        const auto i1 = static_cast<std::size_t>(std::nearbyint(double(last) * 0.1));
        const auto i9 = static_cast<std::size_t>(std::nearbyint(double(last) * 0.9));
        wrong = 0;
        for (std::size_t k = i1; k <= i9; ++k) {
            wrong += pressed[k] != expected(every[k], middleFactor);
        }
        EXPECT_EQ(wrong, 0U);
    }
}

TEST(EditMiddle, UnknownKindChangesNothing) {
    ApplyAndCompare({"kind 3", static_cast<MiddleEdit>(3), {10, 5, {}}, 0, 9, false, {}});
}

}  // namespace
