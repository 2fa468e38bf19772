// Loading the files other programs write, through the Load button: the WAV chunk
// layouts that other tools write load as they are; stereo, 8-, 24-bit, float, FLAC,
// Ogg, and rates outside the table are converted. Each row checks the samples
// against sox's own decoding of the same file (within the conversion's error), the
// rate and the status line. sox is part of the test environment.

#include <cstdlib>
#include <cstring>
#include <optional>

#include "program/command_output.h"
#include "program/files_fixture.h"
#include "wav/wav_test_files.h"

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::int16_t> Samples(const std::string& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

struct SoxFile {
    const char* name;
    // The file's name and what sox writes into it: 0.5 s of a 1000 Hz tone on
    // channel 1 and a 300 Hz tone on channel 2, each at half of full scale.
    const char* file;
    const char* format;
    // The channel question's answer (0, 1, 2), when the file asks one.
    std::optional<int> answer;
    std::int32_t rate;
    int rateIndex;
    // What the line below the status line says: the conversion.
    const char* converted;
    // sox's effects that give the reference: the channel, and a rate change.
    const char* reference;
    // Samples may differ by this much from sox's undithered decoding.
    int tolerance;
};

void PrintTo(const SoxFile& c, std::ostream* os) {
    *os << c.name;
}

class SoundFileLoadTest : public FilesFixture, public testing::WithParamInterface<SoxFile> {};

TEST_P(SoundFileLoadTest, LoadsTheSamplesRateAndStatus) {
    const SoxFile& c = GetParam();
    RecordAndStop(200);
    const std::string name = File(c.file);
    CommandOutput("sox -n " + std::string(c.format) + " " + Quoted(name) +
           " synth 0.5 sine 1000 sine 300 vol 0.5");
    if (c.answer) dialogs.ChoiceAnswers.push_back(*c.answer);
    Load(name);

    ASSERT_TRUE(dialogs.Messages.empty()) << dialogs.Messages.front();
    EXPECT_EQ(dialogs.ChoiceQuestions.size(), c.answer ? 1u : 0u);
    EXPECT_EQ(program.SampleRate, c.rate);
    EXPECT_EQ(program.Form.TrackBar3.Position(), c.rateIndex);
    const std::uint32_t bytes = program.RecordedBytes;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", bytes / (2.0 * c.rate));
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded " + std::to_string(bytes) + " bytes. (" + seconds +
                                     " seconds)",
                                 c.converted));

    const std::vector<std::int16_t> reference = Samples(CommandOutput(
        "sox -D " + Quoted(name) + " -t raw -e signed-integer -b 16 -L -c 1 - " + c.reference));
    const std::vector<std::int16_t> loaded(program.RecordedData.Samples().begin(),
                                           program.RecordedData.Samples().begin() + bytes / 2);
    ASSERT_NEAR(static_cast<double>(loaded.size()), static_cast<double>(reference.size()), 4.0);
    const std::size_t count = std::min(loaded.size(), reference.size());
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(loaded[i] - reference[i]));
    EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileLoadTest,
    testing::Values(
        SoxFile{"Stereo24BitChannel1", "a.wav", "-r 48000 -b 24 -c 2", 0, 48000, 12,
                "from 24-bit stereo WAV, channel 1", "remix 1", 2},
        SoxFile{"Stereo24BitChannel2", "a.wav", "-r 48000 -b 24 -c 2", 1, 48000, 12,
                "from 24-bit stereo WAV, channel 2", "remix 2", 2},
        SoxFile{"Stereo24BitMix", "a.wav", "-r 48000 -b 24 -c 2", 2, 48000, 12,
                "from 24-bit stereo WAV, mix of 2 channels", "remix 1-2", 2},
        SoxFile{"EightBit", "a.wav", "-r 8000 -b 8 -c 1", std::nullopt, 8000, 1,
                "from 8-bit mono WAV", "", 0},
        SoxFile{"Float", "a.wav", "-r 44100 -e floating-point -b 32 -c 1", std::nullopt, 44100, 11,
                "from 32-bit float mono WAV", "", 2},
        SoxFile{"Flac", "a.flac", "-r 44100 -b 24 -c 2", 1, 44100, 11,
                "from 24-bit stereo FLAC, channel 2", "remix 2", 2},
        SoxFile{"OggVorbis", "a.ogg", "-r 44100 -c 2", 0, 44100, 11,
                "from stereo Ogg Vorbis, channel 1", "remix 1", 2},
        SoxFile{"RateOutsideTheTable", "a.wav", "-r 37800 -b 16 -c 1", std::nullopt, 36000, 9,
                "from 16-bit mono WAV, resampled from 37800 Hz to 36000 Hz", "rate -h 36000", 8},
        SoxFile{"Rate96000", "a.wav", "-r 96000 -b 16 -c 1", std::nullopt, 96000, 19, "", "", 0},
        SoxFile{"Rate192000", "a.flac", "-r 192000 -b 24 -c 1", std::nullopt, 192000, 26,
                "from 24-bit mono FLAC", "", 2}),
    testing::PrintToStringParamName());

// The chosen channel is remembered and offered first the next time; a cancelled
// question loads nothing.
TEST_F(SoundFileLoadTest, ChannelChoiceIsRememberedAndCancelLoadsNothing) {
    RecordAndStop(200);
    const std::string name = File("stereo.flac");
    CommandOutput("sox -n -r 22050 -b 16 -c 2 " + Quoted(name) + " synth 0.1 sine 1000 sine 300");
    dialogs.ChoiceAnswers = {1};
    Load(name);
    ASSERT_EQ(dialogs.ChoiceQuestions.size(), 1u);
    EXPECT_EQ(dialogs.ChoiceQuestions[0],
              (ChoiceQuestion{"The file has 2 channels. Which one becomes the recording?",
                              {"Channel 1", "Channel 2", "Mix of both"},
                              0}));
    EXPECT_EQ(program.FileChannel, ChannelChoice::Second);

    const SampleBlock loaded = program.RecordedData;
    dialogs.ChoiceAnswers = {std::nullopt};
    Load(name);
    ASSERT_EQ(dialogs.ChoiceQuestions.size(), 2u);
    EXPECT_EQ(dialogs.ChoiceQuestions[1].Preselected, 1);
    EXPECT_EQ(program.RecordedData, loaded);
    EXPECT_EQ(program.FileChannel, ChannelChoice::Second);
    EXPECT_TRUE(dialogs.Messages.empty());
}

// Samples beyond full scale in a float file are clipped, and the status line counts them.
TEST_F(SoundFileLoadTest, StatusLineCountsClippedSamples) {
    // 400 samples at 1.5, 400 at -2 and 800 at 0.25 of full scale.
    std::vector<std::uint8_t> floats;
    for (int i = 0; i < 1600; ++i) {
        const float value = i < 400 ? 1.5f : i < 800 ? -2.0f : 0.25f;
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b) floats.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    const std::string name = File("loud.wav");
    wavtest::WriteBytes(
        name, wavtest::RiffBytes({{"fmt ", wavtest::FmtBody(3, 1, 8000, 32)}, {"data", floats}}));
    Load(name);
    ASSERT_TRUE(dialogs.Messages.empty()) << dialogs.Messages.front();
    EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 3200 bytes. (0.20 seconds)",
                                 "from 32-bit float mono WAV, 800 samples clipped"));
    const auto samples = program.RecordedData.Samples();
    EXPECT_EQ(samples[0], 32767);
    EXPECT_EQ(samples[400], -32768);
    EXPECT_NEAR(samples[800], 8192, 2);
}

// The layouts other tools write with 16-bit mono sound load as they are: the same
// status line as the program's own files, and the same samples.
TEST_F(SoundFileLoadTest, WavChunkLayoutsLoadAsTheyAre) {
    const std::vector<std::uint8_t> sound = wavtest::TestSound(500);
    const std::vector<std::uint8_t> list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T',
                                            3,   0,   0,   0,   'x', 'y', 'z', 0};
    const auto fmt = [](std::size_t size) {
        return wavtest::Chunk{"fmt ", wavtest::FmtBody(1, 1, 192000, 16, size)};
    };
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
        {"list first.wav", wavtest::RiffBytes({{"LIST", list}, fmt(16), {"data", sound}})},
        {"fmt 18.wav", wavtest::RiffBytes({fmt(18), {"data", sound}})},
        {"extensible.wav", wavtest::RiffBytes({fmt(40), {"JUNK", {1, 2, 3}}, {"data", sound}})},
        {"streamed.wav", wavtest::RiffBytes({fmt(16), {"data", sound, 0xFFFF'FFFFu}}, 0)},
    };
    for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(file);
        const std::string name = File(file);
        wavtest::WriteBytes(name, bytes);
        Load(name);
        ASSERT_TRUE(dialogs.Messages.empty()) << dialogs.Messages.front();
        EXPECT_EQ(program.SampleRate, 192000);
        EXPECT_EQ(program.Form.TrackBar3.Position(), 26);
        EXPECT_EQ(BytesOf(program.RecordedData), sound);
        EXPECT_EQ(Screen(), ScreenOf(name + " Loaded 1000 bytes. (0.00 seconds)"));
    }
}

}  // namespace
