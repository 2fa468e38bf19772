// The parts of a file's conversion: the rate it is brought to, the dither and the
// words that describe it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "sound_files/dither.h"
#include "sound_files/rate_choice.h"
#include "sound_files/sound_file_format.h"
#include "sound_test_files.h"
#include "wav/wav_test_files.h"

namespace {

// The smallest distance wins, a tie goes to the higher rate, and a rate outside the table takes
// its nearest end. 37800 is 1800 from 36000 and 2200 from 40000, so it goes down; 38000 is 2000
// from both and goes up.
TEST(NearestRate, TakesTheNearestRateOfTheTable) {
    const struct {
        std::int64_t rate;
        std::int32_t nearest;
    } cases[] = {{8000, 8000},     {1, 8000},        {37800, 36000}, {38000, 40000},
                 {46100, 48000},   {50000, 52000},   {92000, 88200}, {92100, 96000},
                 {191000, 192000}, {384000, 192000}, {11025, 11025}};
    for (const auto& c : cases) EXPECT_EQ(NearestRate(c.rate, wavtest::Rates), c.nearest) << c.rate;
    // With no rates to choose from the answer is 0.
    EXPECT_EQ(NearestRate(44100, std::vector<std::int32_t>{}), 0);
}

// Full scale is 32768 steps, so -1.0 and 32767/32768 land on the lowest and highest sample without
// counting as clipped.
TEST(TpdfQuantizer, WithoutDitherSamplesOnTheGridAreExact) {
    TpdfQuantizer quantizer(false);
    const std::vector<float> in = {0.0f, 1.0f / 32768, -1.0f, 32767.0f / 32768, -12345.0f / 32768};
    std::vector<std::uint8_t> out(in.size() * 2);
    quantizer.Quantize(in, out.data());
    EXPECT_EQ(soundtest::Samples(out), (std::vector<std::int16_t>{0, 1, -32768, 32767, -12345}));
    EXPECT_EQ(quantizer.Clipped(), 0u);
}

// The dither's error is triangular over two steps: never a step and a half from
// the value, zero on average, and not the same for every sample.
TEST(TpdfQuantizer, DitherErrorIsSmallUnbiasedAndSpread) {
    TpdfQuantizer quantizer;
    // A quarter step off the grid: plain rounding would give 1000 every time, a mean error of
    // -0.25 that the check on the average would reject.
    const float value = 1000.25f / 32768;
    const std::vector<float> in(100000, value);
    std::vector<std::uint8_t> out(in.size() * 2);
    quantizer.Quantize(in, out.data());
    double sum = 0;
    int distinct[3] = {};
    for (std::int16_t s : soundtest::Samples(out)) {
        const double error = s - 1000.25;
        ASSERT_LE(std::abs(error), 1.75);
        sum += error;
        // A sample of 1002 is exactly 1.75 away and passes the bound above, so this test keeps the
        // index inside the array.
        if (s >= 999 && s <= 1001) ++distinct[s - 999];
    }
    EXPECT_NEAR(sum / static_cast<double>(in.size()), 0.0, 0.01);
    // 999 is the rarest, needing a dither below -0.75: about 3 samples in 100.
    for (int count : distinct) EXPECT_GT(count, 100);
}

TEST(TpdfQuantizer, ClipsAndCountsWhatIsBeyondFullScale) {
    TpdfQuantizer quantizer;
    // NaN becomes 0 and counts as clipped, which with 1.5 and -2.0 makes three. 0.999 is about
    // 32735, too far below 32767 for the dither to clip it.
    const std::vector<float> in = {1.5f, -2.0f, 0.0f, std::nanf(""), 0.999f};
    std::vector<std::uint8_t> out(in.size() * 2);
    quantizer.Quantize(in, out.data());
    const std::vector<std::int16_t> samples = soundtest::Samples(out);
    EXPECT_EQ(samples[0], 32767);
    EXPECT_EQ(samples[1], -32768);
    EXPECT_EQ(samples[3], 0);
    EXPECT_EQ(quantizer.Clipped(), 3u);
}

// Vorbis and MP3 have no fixed sample width, so their descriptions start with the channels.
TEST(DescribeSoundFormat, NamesKindChannelsAndContainer) {
    EXPECT_EQ(DescribeSoundFormat(SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2), "24-bit stereo FLAC");
    EXPECT_EQ(DescribeSoundFormat(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1), "32-bit float mono WAV");
    EXPECT_EQ(DescribeSoundFormat(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2), "stereo Ogg Vorbis");
    EXPECT_EQ(DescribeSoundFormat(SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 6), "8-bit 6-channel AIFF");
    EXPECT_EQ(DescribeSoundFormat(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1), "mono MP3");
    EXPECT_TRUE(HasExact16BitSamples(SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    EXPECT_FALSE(HasExact16BitSamples(SF_FORMAT_WAV | SF_FORMAT_PCM_24));
}

}  // namespace
