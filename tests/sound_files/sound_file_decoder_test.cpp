// Files of other programs, one of each kind, loaded as the program's one channel of
// 16-bit samples: each row checks the samples against the tone that was written,
// within what its conversion may change, and the rate and the description.
#include "sound_files/sound_file_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sound_test_files.h"
#include "wav/wav_test_files.h"

namespace {

// How near the loaded samples must be to the tone.
enum class Fidelity {
    Exact,      // the written 16-bit samples, unchanged
    Dithered,   // within the dither and rounding: 2 steps
    EightBit,   // within an 8-bit step and the dither
    Resampled,  // within the resampler's error (away from the ends)
    Lossy,      // a lossy codec: the tone's level and frequency only
};

struct FileCase {
    const char* name;
    int format;
    int rate;
    int channels;
    ChannelChoice choice;
    Fidelity fidelity;
    std::string description;
    std::int32_t loadedRate;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// The tone the chosen channel should carry, in 16-bit steps.
double Expected(const FileCase& c, double seconds) {
    if (c.choice == ChannelChoice::Mix && c.channels > 1) {
        double sum = 0;
        for (int ch = 0; ch < c.channels; ++ch) sum += soundtest::Tone(ch, seconds);
        return 32768 * sum / c.channels;
    }
    const int channel = c.choice == ChannelChoice::Second && c.channels > 1 ? 1 : 0;
    return 32768 * soundtest::Tone(channel, seconds);
}

double Rms(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v * v;
    return std::sqrt(sum / static_cast<double>(values.size()));
}

int Crossings(const std::vector<double>& values) {
    int crossings = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if ((values[i - 1] < 0) != (values[i] < 0)) ++crossings;
    return crossings;
}

class SoundFileDecoder : public testing::TestWithParam<FileCase> {
  protected:
    wavtest::TempDir dir;
};

TEST_P(SoundFileDecoder, LoadsTheChosenChannelWithinTheConversionsError) {
    const FileCase& c = GetParam();
    const double seconds = 0.5;
    const auto frames = static_cast<std::int64_t>(seconds * c.rate);
    const auto path = dir.File("file");
    ASSERT_TRUE(soundtest::WriteTones(path, c.format, c.rate, c.channels, frames));

    std::vector<std::uint8_t> memory;
    int asked = 0;
    const SoundFileLoad load =
        DecodeSoundFile(path, c.choice, wavtest::Rates, [&](std::uint32_t bytes) {
            ++asked;
            memory.resize(bytes);
            return memory.data();
        });
    ASSERT_TRUE(load.Loaded) << load.Why;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(load.Description, c.description);
    EXPECT_EQ(load.Channels, c.channels);
    EXPECT_EQ(load.SourceRate, c.rate);
    EXPECT_EQ(load.Rate, c.loadedRate);
    EXPECT_EQ(load.Resampled(), c.rate != c.loadedRate);
    EXPECT_EQ(load.ClippedSamples, 0u);
    EXPECT_EQ(load.Bytes, memory.size());

    const std::vector<std::int16_t> samples = soundtest::Samples(memory);
    if (c.fidelity != Fidelity::Lossy && c.fidelity != Fidelity::Resampled) {
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(frames));
    } else {
        EXPECT_NEAR(static_cast<double>(samples.size()), seconds * c.loadedRate,
                    0.02 * c.loadedRate);
    }
    if (c.fidelity == Fidelity::Lossy) {
        // Codecs delay and reshape the sound a little; its level and pitch stay.
        std::vector<double> got(samples.begin(), samples.end());
        std::vector<double> want(got.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            want[i] = Expected(c, double(i) / c.loadedRate);
        EXPECT_NEAR(Rms(got), Rms(want), 0.1 * Rms(want));
        EXPECT_NEAR(Crossings(got), Crossings(want), 0.05 * Crossings(want) + 2);
        return;
    }
    if (c.fidelity == Fidelity::Exact) {
        const int channel = c.choice == ChannelChoice::Second && c.channels > 1 ? 1 : 0;
        EXPECT_EQ(samples, soundtest::ReadChannel(path, channel));
        return;
    }
    const double tolerance = c.fidelity == Fidelity::Dithered   ? 2.0
                             : c.fidelity == Fidelity::EightBit ? 258.0
                                                                : 4.0;
    // The resampler's filter needs a few milliseconds of sound on either side.
    const std::size_t margin = c.fidelity == Fidelity::Resampled ? samples.size() / 20 : 0;
    double worst = 0;
    for (std::size_t i = margin; i + margin < samples.size(); ++i) {
        const double want = Expected(c, static_cast<double>(i) / c.loadedRate);
        worst = std::max(worst, std::abs(samples[i] - want));
    }
    EXPECT_LE(worst, tolerance);
}

using C = ChannelChoice;
using F = Fidelity;

INSTANTIATE_TEST_SUITE_P(
    Kinds, SoundFileDecoder,
    testing::Values(FileCase{"Wav16MonoOutsideTheOwnReader", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                             44100, 1, C::Second, F::Exact, "16-bit mono WAV", 44100},
                    FileCase{"Wav24StereoChannel1", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                             C::First, F::Dithered, "24-bit stereo WAV", 48000},
                    FileCase{"Wav24StereoChannel2", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                             C::Second, F::Dithered, "24-bit stereo WAV", 48000},
                    FileCase{"Wav24StereoMix", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, C::Mix,
                             F::Dithered, "24-bit stereo WAV", 48000},
                    FileCase{"Wav16StereoChannel2IsExact", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050,
                             2, C::Second, F::Exact, "16-bit stereo WAV", 22050},
                    FileCase{"Wav8Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, C::First,
                             F::EightBit, "8-bit mono WAV", 8000},
                    FileCase{"Wav32Int", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 1, C::First,
                             F::Dithered, "32-bit mono WAV", 44100},
                    FileCase{"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, C::First,
                             F::Dithered, "32-bit float mono WAV", 44100},
                    FileCase{"WavExtensibleFloat", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 44100, 2,
                             C::First, F::Dithered, "32-bit float stereo WAV", 44100},
                    FileCase{"SixChannelMix", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 6, C::Mix,
                             F::Dithered, "24-bit 6-channel WAV", 48000},
                    FileCase{"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, C::First,
                             F::Exact, "16-bit stereo AIFF", 44100},
                    FileCase{"Flac24Stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, C::Second,
                             F::Dithered, "24-bit stereo FLAC", 48000},
                    FileCase{"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, C::First,
                             F::Lossy, "stereo Ogg Vorbis", 44100},
                    FileCase{"OggOpus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, C::First,
                             F::Lossy, "mono Ogg Opus", 48000},
                    FileCase{"Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, C::First,
                             F::Lossy, "mono MP3", 44100},
                    FileCase{"RateOutsideTheTable", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 37800, 1,
                             C::First, F::Resampled, "16-bit mono WAV", 36000},
                    FileCase{"Rate96000", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, C::First,
                             F::Dithered, "24-bit stereo WAV", 96000},
                    FileCase{"Rate192000", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 192000, 1, C::First,
                             F::Dithered, "24-bit mono FLAC", 192000}),
    testing::PrintToStringParamName());

// Samples beyond full scale in a float file are clipped to the 16-bit extremes and
// counted.
TEST(SoundFileDecoderClipping, CountsClippedSamples) {
    wavtest::TempDir dir;
    const auto path = dir.File("loud.wav");
    // Channel 1 peaks at 0.5 x 3 = 1.5.
    ASSERT_TRUE(soundtest::WriteTones(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100, 3.0));
    std::vector<std::uint8_t> memory;
    const SoundFileLoad load =
        DecodeSoundFile(path, ChannelChoice::First, wavtest::Rates, [&](std::uint32_t bytes) {
            memory.resize(bytes);
            return memory.data();
        });
    ASSERT_TRUE(load.Loaded);
    const std::vector<std::int16_t> samples = soundtest::Samples(memory);
    const auto extremes = std::count_if(samples.begin(), samples.end(),
                                        [](std::int16_t s) { return s == 32767 || s == -32768; });
    // Where |1.5 sin| > 1: 1 - 2 asin(2/3) / pi of the time, 53.5%.
    EXPECT_NEAR(static_cast<double>(load.ClippedSamples), 0.535 * 44100, 0.01 * 44100);
    EXPECT_EQ(static_cast<std::uint64_t>(extremes), load.ClippedSamples);
}

// What libsndfile cannot read, or what is too long, is refused and nothing is asked.
TEST(SoundFileDecoderRefusal, RefusesWithoutTakingMemory) {
    wavtest::TempDir dir;
    const auto text = dir.File("notes.txt");
    wavtest::WriteBytes(text, std::vector<std::uint8_t>(1000, 'x'));
    int asked = 0;
    const WavSoundMemory memory = [&](std::uint32_t) -> std::uint8_t* {
        ++asked;
        return nullptr;
    };
    const SoundFileLoad garbage =
        DecodeSoundFile(text, ChannelChoice::First, wavtest::Rates, memory);
    EXPECT_FALSE(garbage.Loaded);
    EXPECT_TRUE(garbage.Description.empty());
    EXPECT_EQ(SoundFileChannels(text), 0);
    EXPECT_FALSE(
        DecodeSoundFile(dir.File("missing.flac"), ChannelChoice::First, wavtest::Rates, memory)
            .Loaded);

    // 1000 seconds at 1 Hz, resampled to the one rate the caller takes, would be
    // longer than the longest recording.
    const auto path = dir.File("slow.wav");
    ASSERT_TRUE(soundtest::WriteTones(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 1, 1000));
    const std::int32_t onlyHigh[] = {192000};
    const SoundFileLoad tooLong = DecodeSoundFile(path, ChannelChoice::First, onlyHigh, memory);
    EXPECT_FALSE(tooLong.Loaded);
    EXPECT_EQ(tooLong.Why, WavTooLongWhy);
    EXPECT_EQ(asked, 0);

    // Memory that cannot be had refuses the file too.
    const SoundFileLoad noMemory =
        DecodeSoundFile(path, ChannelChoice::First, wavtest::Rates, memory);
    EXPECT_FALSE(noMemory.Loaded);
    EXPECT_EQ(asked, 1);
}

}  // namespace
