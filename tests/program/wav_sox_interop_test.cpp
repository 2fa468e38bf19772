// Files go both ways between the program's buttons and sox: sox reads a saved
// recording with its rate, format and length and decodes the same samples, and a
// 16-bit mono file made by sox loads with its samples and rate. sox is part of the
// test environment; without it these tests fail.

#include "program/command_output.h"
#include "program/files_fixture.h"

namespace {

std::string Quoted(const std::string& path) {
    std::string quoted(1, '\'');
    quoted.append(path).push_back('\'');
    return quoted;
}

std::vector<std::uint8_t> SoxSamples(const std::string& path) {
    const std::string raw = CommandOutput("sox " + Quoted(path) + " -t raw -e signed-integer -b 16 -L -");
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
    EXPECT_EQ(CommandOutput("soxi -r" + file), "22050\n");
    EXPECT_EQ(CommandOutput("soxi -b" + file), "16\n");
    EXPECT_EQ(CommandOutput("soxi -c" + file), "1\n");
    EXPECT_EQ(CommandOutput("soxi -D" + file), "1.500000\n");
    EXPECT_TRUE(SoxSamples(name) == BytesOf(program.RecordedData))
        << "sox decodes other samples than the recording";
}

TEST_F(WavSoxInterop, FileMadeBySoxLoadsWithItsSamplesAndRate) {
    const std::string name = File("made by sox.wav");
    CommandOutput("sox -n -r 48000 -b 16 -c 1 -e signed-integer " + Quoted(name) +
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
