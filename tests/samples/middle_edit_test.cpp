// The middle edits on small recordings: every sample of the result is compared, so
// a sample changed that should not be, or a factor, level or index off by one, shows.

#include "samples/middle_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
using Changes = std::vector<std::pair<std::int64_t, std::int16_t>>;

// n samples of one value, with a few set apart.
struct Fixture {
    std::size_t Count;
    std::int16_t Fill;
    Changes Set;
    // Samples from index First to Last (inclusive) set to RunValue.
    std::int64_t First = 0;
    std::int64_t Last = -1;
    std::int16_t RunValue = 0;
};

Samples Build(const Fixture& f) {
    Samples s(f.Count, f.Fill);
    for (std::int64_t k = f.First; k <= f.Last; ++k) s[std::size_t(k)] = f.RunValue;
    for (const auto& [k, v] : f.Set) s[std::size_t(k)] = v;
    return s;
}

struct EditCase {
    const char* Name;
    MiddleEdit Kind;
    Fixture Input;
    std::int64_t B;
    std::int64_t E;
    bool Acts;
    // Every sample that differs from the input afterwards.
    Changes Changed;
};

// Two-sided fade over 40 samples of 1000 with B = 10, E = 30: i1 = 12, i9 = 28, three
// fade steps, then 12 .. 28 scaled by 0.997^4 (12 and 28 once more).
Changes ShortFade(std::int64_t b) {
    Changes c{{b, 997}, {b + 1, 994}, {b + 2, 979}, {b + 18, 979}, {b + 19, 994}, {b + 20, 997}};
    for (std::int64_t k = b + 3; k <= b + 17; ++k) c.emplace_back(k, 988);
    return c;
}

void ApplyAndCompare(const EditCase& c) {
    SCOPED_TRACE(c.Name);
    Samples s = Build(c.Input);
    Samples expected = s;
    for (const auto& [k, v] : c.Changed) expected[std::size_t(k)] = v;
    EXPECT_EQ(EditMiddle(c.Kind, s, c.B, c.E), c.Acts);
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] != expected[k])
            ADD_FAILURE() << "sample " << k << " is " << s[k] << ", expected " << expected[k];
    }
}

TEST(PressMiddle, FadesBothEndsClampsToTheNeighbouringLevelAndLowersTheMiddle) {
    Changes clampedBefore = ShortFade(10);
    clampedBefore[0] = {10, 299};  // B itself was 300
    clampedBefore[1] = {11, 300};  // 994 held at the level before B
    clampedBefore[2] = {12, 296};  // 300, then scaled by the final factor

    const std::vector<EditCase> cases = {
        {"short span", MiddleEdit::Press, {40, 1000, {}}, 10, 30, true, ShortFade(10)},
        {"level before B holds the fade-in",
         MiddleEdit::Press,
         {40, 1000, {}, 0, 10, 300},
         10,
         30,
         true,
         clampedBefore},
        // |-32768| is 32768: the fade passes unclamped instead of becoming full-scale.
        {"-32768 around the marks",
         MiddleEdit::Press,
         {40, 30000, {{0, -32768}, {39, -32768}}},
         10,
         30,
         true,
         {{10, 29910}, {11, 29820}, {12, 29376}, {13, 29642}, {14, 29642}, {15, 29642},
          {16, 29642}, {17, 29642}, {18, 29642}, {19, 29642}, {20, 29642}, {21, 29642},
          {22, 29642}, {23, 29642}, {24, 29642}, {25, 29642}, {26, 29642}, {27, 29642},
          {28, 29376}, {29, 29820}, {30, 29910}}},
        {"silence before B silences the fade-in",
         MiddleEdit::Press,
         {40, 1000, {}, 0, 10, 0},
         10,
         30,
         true,
         {{11, 0},   {12, 0},   {13, 988}, {14, 988}, {15, 988}, {16, 988}, {17, 988},
          {18, 988}, {19, 988}, {20, 988}, {21, 988}, {22, 988}, {23, 988}, {24, 988},
          {25, 988}, {26, 988}, {27, 988}, {28, 979}, {29, 994}, {30, 997}}},
        // 500 x 0.997 is exactly 498.5.
        {"tie rounds to even",
         MiddleEdit::Press,
         {40, 1000, {{10, 500}}},
         10,
         30,
         true,
         [] {
             Changes c = ShortFade(10);
             c[0] = {10, 498};
             return c;
         }()},
        // B < 2100: the level comes from samples 0 .. B only.
        {"B near the start",
         MiddleEdit::Press,
         {40, 1000, {{0, 600}}, 1, 3, 200},
         3,
         23,
         true,
         {{3, 199},  {4, 600},  {5, 593},  {6, 988},  {7, 988},  {8, 988},  {9, 988},
          {10, 988}, {11, 988}, {12, 988}, {13, 988}, {14, 988}, {15, 988}, {16, 988},
          {17, 988}, {18, 988}, {19, 988}, {20, 988}, {21, 979}, {22, 994}, {23, 997}}},
        // The level after E comes from E alone.
        {"E at the last sample",
         MiddleEdit::Press,
         {40, 1000, {{39, 100}}},
         19,
         39,
         true,
         {{19, 997}, {20, 994}, {21, 979}, {22, 988}, {23, 988}, {24, 988}, {25, 988},
          {26, 988}, {27, 988}, {28, 988}, {29, 988}, {30, 988}, {31, 988}, {32, 988},
          {33, 988}, {34, 988}, {35, 988}, {36, 988}, {37, 99},  {38, 100}}},
        // B - 2100 and E + 2100 count, one further does not.
        {"2101 samples on each side",
         MiddleEdit::Press,
         {4400, 0, {{50, 400}, {49, 30000}, {4270, 600}, {4271, 30000}}, 2151, 2169, 1000},
         2150,
         2170,
         true,
         {{2151, 400},
          {2152, 395},
          {2153, 988},
          {2154, 988},
          {2155, 988},
          {2156, 988},
          {2157, 988},
          {2158, 988},
          {2159, 988},
          {2160, 988},
          {2161, 988},
          {2162, 988},
          {2163, 988},
          {2164, 988},
          {2165, 988},
          {2166, 988},
          {2167, 988},
          {2168, 593},
          {2169, 600}}},
        // B = E: the one sample is faded from both sides, then scaled.
        {"equal marks", MiddleEdit::Press, {40, 1000, {}}, 20, 20, true, {{20, 988}}},
        {"E = B + 1", MiddleEdit::Press, {40, 1000, {}}, 20, 21, true, {{20, 991}, {21, 991}}},
        // E < B: only the two mark samples, and only while they are at most 5 apart.
        {"E 4 before B", MiddleEdit::Press, {40, 1000, {}}, 20, 16, true, {{16, 997}, {20, 997}}},
        {"E 5 before B", MiddleEdit::Press, {40, 1000, {}}, 20, 15, true, {{15, 997}, {20, 997}}},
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
    const std::vector<std::int16_t> fade = {
        997, 994, 991, 988, 985, 982, 979, 976, 973, 970, 967, 965, 962, 959, 956,
        953, 950, 947, 945, 942, 939, 936, 933, 930, 928, 925, 922, 919, 917, 914,
        911, 908, 906, 903, 900, 897, 895, 892, 889, 887, 884, 881, 879, 876, 874,
        871, 868, 866, 863, 861, 858, 855, 853, 850, 848, 845, 843, 840, 838, 835,
        833, 830, 828, 825, 823, 820, 818, 815, 813, 810, 808, 805, 803, 801};
    Changes changed;
    for (std::size_t j = 0; j < fade.size(); ++j) {
        changed.emplace_back(100 + std::int64_t(j), fade[j]);
        changed.emplace_back(1100 - std::int64_t(j), fade[j]);
    }
    for (std::int64_t k = 200; k <= 1000; ++k) changed.emplace_back(k, 798);
    ApplyAndCompare(
        {"B 100, E 1100", MiddleEdit::Press, {1200, 1000, {}}, 100, 1100, true, changed});
}

TEST(ZeroMiddle, ScalesExactlyBToEByFourFifthsRounded) {
    const Fixture values{300,
                         10,
                         {{100, 1000},
                          {101, -3},
                          {102, 32767},
                          {103, -32768},
                          {104, 2},
                          {105, -2},
                          {106, 1},
                          {107, 7},
                          {199, -3}}};
    // 2, -2 and 1 come back as they were (1.6, -1.6 and 0.8 rounded).
    Changes scaled{{100, 800}, {101, -2}, {102, 26214}, {103, -26214}, {107, 6}, {199, -2}};
    for (std::int64_t k = 108; k <= 198; ++k) scaled.emplace_back(k, 8);

    const std::vector<EditCase> cases = {
        {"B 100, E 199", MiddleEdit::Zero, values, 100, 199, true, scaled},
        {"equal marks", MiddleEdit::Zero, values, 100, 100, true, {{100, 800}}},
        {"E before B", MiddleEdit::Zero, values, 199, 100, true, {}},
        {"E at the last sample",
         MiddleEdit::Zero,
         {10, 5, {}},
         7,
         9,
         true,
         {{7, 4}, {8, 4}, {9, 4}}},
        {"B at 0", MiddleEdit::Zero, {10, -5, {}}, 0, 1, true, {{0, -4}, {1, -4}}},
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
