// Files go both ways between this library and sox: sox reads what the writer makes
// with the right format and the same samples, and the reader loads what sox makes.
// sox is part of the test environment; without it these tests fail.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "wav/wav_reader.h"
#include "wav/wav_writer.h"
#include "wav_test_files.h"

namespace {

using wavtest::Rates;
using wavtest::TempDir;
using wavtest::TestSound;

struct Output {
    int status = -1;
    std::string text;
};

// Runs `command` through the shell and keeps what it writes on its standard output.
Output RunCommand(const std::string& command) {
    Output out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[65536];
    std::size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.text.append(chunk, got);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The first line of what `command` prints; fails the test when it does not succeed.
std::string Line(const std::string& command) {
    Output out = RunCommand(command);
    EXPECT_EQ(out.status, 0) << command;
    return out.text.substr(0, out.text.find('\n'));
}

// The samples sox decodes from `path`, as 16-bit little-endian bytes.
std::vector<std::uint8_t> SoxSamples(const std::filesystem::path& path) {
    const Output out = RunCommand("sox " + Quoted(path) + " -t raw -e signed-integer -b 16 -L -");
    EXPECT_EQ(out.status, 0);
    return {out.text.begin(), out.text.end()};
}

class WavSox : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RunCommand("command -v sox soxi").status, 0) << "sox and soxi are needed";
    }
    TempDir dir_;
};

TEST_F(WavSox, SoxReadsWhatTheWriterWrote) {
    struct Case {
        std::uint32_t rate;
        std::size_t samples;
        const char* duration;
    };
    for (const Case c : {Case{11025, 22050, "2.000000"}, Case{190000, 285000, "1.500000"}}) {
        SCOPED_TRACE(c.rate);
        const auto path = dir_.File("ours.wav");
        const auto sound = TestSound(c.samples);
        ASSERT_EQ(WriteWavFile(path, c.rate, sound), WavWriteStep::None);

        const std::string file = " " + Quoted(path);
        EXPECT_EQ(Line("soxi -r" + file), std::to_string(c.rate));
        EXPECT_EQ(Line("soxi -b" + file), "16");
        EXPECT_EQ(Line("soxi -c" + file), "1");
        EXPECT_EQ(Line("soxi -e" + file), "Signed Integer PCM");
        EXPECT_EQ(Line("soxi -s" + file), std::to_string(c.samples));
        EXPECT_EQ(Line("soxi -D" + file), c.duration);
        EXPECT_TRUE(SoxSamples(path) == sound) << "sox decodes other samples";
    }
}

TEST_F(WavSox, ReaderLoadsWhatSoxWrote) {
    const auto path = dir_.File("sox.wav");
    ASSERT_EQ(RunCommand("sox -n -r 44100 -b 16 -c 1 -e signed-integer " + Quoted(path) +
                         " synth 0.5 sine 440 vol 0.9")
                  .status,
              0);

    const WavReadResult read = ReadWavFile(path, Rates);
    ASSERT_EQ(read.check, WavReadCheck::Accepted);
    EXPECT_EQ(read.header.nSamplesPerSec, 44100u);
    EXPECT_DOUBLE_EQ(read.Seconds(), 0.5);
    const std::vector<std::uint8_t> loaded(read.sound.get(), read.sound.get() + read.soundBytes);
    const auto expected = SoxSamples(path);
    ASSERT_EQ(loaded.size(), 44100u);
    EXPECT_TRUE(loaded == expected) << "the reader loads other samples than sox decodes";
}

}  // namespace
