// Files go both ways between the program's buttons and sox: sox reads a saved
// recording with its rate, format and length and decodes the same samples, and a
// 16-bit mono file made by sox loads with its samples and rate. sox is part of the
// test environment; without it these tests fail.
#include <stdio.h>
#include <sys/wait.h>

#include "program/files_fixture.h"

namespace {

// What `command` writes on its standard output; fails the test when it fails.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return text;
    }
    char chunk[65536];
    std::size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return text;
}

std::string Quoted(const std::string& path) {
    std::string quoted(1, '\'');
    quoted.append(path).push_back('\'');
    return quoted;
}

std::vector<std::uint8_t> SoxSamples(const std::string& path) {
    const std::string raw = Output("sox " + Quoted(path) + " -t raw -e signed-integer -b 16 -L -");
    return {raw.begin(), raw.end()};
}

class WavSoxInterop : public FilesFixture {};

TEST_F(WavSoxInterop, SoxReadsTheSavedRecordingBitForBit) {
    RecordAndStop(1500);
    program.Form.TrackBar3.SetPosition(25);  // the bar moved to 190000 Hz since
    const std::string name = File("saved by the program.wav");
    Save(name);

    std::string file(" ");
    file += Quoted(name);
    EXPECT_EQ(Output("soxi -r" + file), "22050\n");
    EXPECT_EQ(Output("soxi -b" + file), "16\n");
    EXPECT_EQ(Output("soxi -c" + file), "1\n");
    EXPECT_EQ(Output("soxi -D" + file), "1.500000\n");
    EXPECT_TRUE(SoxSamples(name) == BytesOf(program.RecordedData))
        << "sox decodes other samples than the recording";
}

TEST_F(WavSoxInterop, FileMadeBySoxLoadsWithItsSamplesAndRate) {
    const std::string name = File("made by sox.wav");
    Output("sox -n -r 48000 -b 16 -c 1 -e signed-integer " + Quoted(name) +
           " synth 0.25 sine 1000 vol 0.8");
    Load(name);

    ASSERT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(program.SampleRate, 48000);
    EXPECT_EQ(program.RecordedSeconds, 0.25);
    EXPECT_EQ(program.RecordedBytes, 24'000u);
    EXPECT_TRUE(BytesOf(program.RecordedData) == SoxSamples(name))
        << "the program loads other samples than sox decodes";
}

}  // namespace
