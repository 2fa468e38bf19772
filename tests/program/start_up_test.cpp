#include <filesystem>

#include "program/program_fixture.h"
#include "program/shell/command_line.h"

namespace {

struct CommandLineCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::int32_t SampleRate;
    int RateTrackBar;
    bool DataDirectorySet;
    std::int32_t StayOnTop;
    // The text the input's description must contain.
    std::string InputText = "Audio";
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.Name;
}

class CommandLineTest : public ProgramFixture,
                        public testing::WithParamInterface<CommandLineCase> {};

const std::string ExistingDirectory = std::filesystem::temp_directory_path().string();

TEST_P(CommandLineTest, SetsRateDirectoryStayOnTopAndInputText) {
    const CommandLineCase& c = GetParam();
    Create(c.Arguments);
    EXPECT_EQ(program.SampleRate, c.SampleRate);
    EXPECT_EQ(program.Form.TrackBar3.Position(), c.RateTrackBar);
    EXPECT_EQ(program.DataDirectory, c.DataDirectorySet ? ExistingDirectory : "");
    EXPECT_EQ(program.StayOnTop, c.StayOnTop);
    EXPECT_EQ(program.Form.Style, c.StayOnTop == 1 ? WindowStyle::StayOnTop : WindowStyle::Normal);
    EXPECT_EQ(program.Form.OnTopBtn.Caption(), c.StayOnTop == 1 ? "Normal" : "On top");
    EXPECT_EQ(program.Audio.CaptureDescriptionText, c.InputText);
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Audio Microphone");
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    testing::Values(
        CommandLineCase{"NoArguments", {}, 22050, 5, false, 0},
        CommandLineCase{"LowerCaseR44100", {"r", "44100"}, 44100, 11, false, 0},
        CommandLineCase{"RWithTrailingLetter", {"R", "44100x"}, 22050, 5, false, 0},
        CommandLineCase{"RAsLastWord", {"R"}, 22050, 5, false, 0},
        // Not a selectable rate: the track bar goes to 1 and its change sets 8000 Hz.
        CommandLineCase{"RNotATableRate", {"R", "30000"}, 8000, 1, false, 0},
        // The bar already stands at 3 (its design position): no change, no handler.
        CommandLineCase{"RAtTheDesignPosition", {"R", "12000"}, 12000, 3, false, 0},
        CommandLineCase{"PMissingDirectory", {"P", "/no/such/directory/here"}, 22050, 5, false, 0},
        CommandLineCase{"LowerCasePExistingDirectory", {"p", ExistingDirectory}, 22050, 5, true, 0},
        CommandLineCase{"S1", {"S", "1"}, 22050, 5, false, 1},
        CommandLineCase{"S2", {"S", "2"}, 22050, 5, false, 0},
        CommandLineCase{"LowerCaseSYes", {"s", "yes"}, 22050, 5, false, 0},
        // P is R's value (not an integer), 8000 is a word of no meaning.
        CommandLineCase{"RTakesPAsItsValue", {"R", "P", "8000"}, 22050, 5, false, 0},
        CommandLineCase{
            "DashedAndLongWordsIgnored", {"-R", "44100", "RATE", "44100"}, 22050, 5, false, 0},
        // The input text keeps its letter case; the option letter does not matter.
        CommandLineCase{"DSetsTheInputText", {"D", "Micro"}, 22050, 5, false, 0, "Micro"},
        CommandLineCase{"LowerCaseD", {"d", "HD Audio"}, 22050, 5, false, 0, "HD Audio"},
        CommandLineCase{"DAsLastWord", {"D"}, 22050, 5, false, 0, "Audio"},
        CommandLineCase{"DWithEmptyText", {"D", ""}, 22050, 5, false, 0, "Audio"},
        // D takes the next word as its text even when it is an option letter ("HD Audio
        // Microphone" holds a D); the S after it is an option again.
        CommandLineCase{
            "DTakesAnOptionLetterAsItsText", {"D", "D", "S", "1"}, 22050, 5, false, 1, "D"},
        CommandLineCase{"AllFourOptions",
                        {"r", "44100", "s", "1", "d", "Micro"},
                        44100,
                        11,
                        false,
                        1,
                        "Micro"}),
    testing::PrintToStringParamName());

TEST(UpperCaseWordTest, RaisesAsciiAndUpperLatinBytesOnly) {
    EXPECT_EQ(UpperCaseWord("r"), "R");
    EXPECT_EQ(UpperCaseWord("aZ9_{"), "AZ9_{");
    EXPECT_EQ(UpperCaseWord("\xE0\xFF\xDF"), "\xC0\xDF\xDF");
    EXPECT_EQ(UpperCaseWord(std::string(300, 'x')), std::string(255, 'X'));
}

class StartUpTest : public ProgramFixture {};

TEST_F(StartUpTest, CreatesEverythingInOrderAndSetsTheTimeBaseBeforeAnyDevice) {
    Create();
    EXPECT_FALSE(program.StartFailed);
    EXPECT_EQ(program.MaxRecordSeconds, 600.0);
    EXPECT_EQ(program.RecordBufferBytes, 60'000'000);
    ASSERT_TRUE(program.ScopeBuffer);
    ASSERT_TRUE(program.WorkBuffer);
    EXPECT_EQ(program.ScopeBuffer.ByteSize(), 60'000'000u);
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Audio Microphone");
    EXPECT_TRUE(program.Audio.SoundDevice);
    EXPECT_TRUE(program.Audio.CaptureDevice);
    EXPECT_FALSE(program.Audio.CaptureBuffer);
    EXPECT_EQ(program.Mode, OperatingMode::Idle);
    EXPECT_FALSE(program.Form.Timer1.Enabled());
    // The rate bar moved from 3 to 5 during creation, so its change set the time base.
    EXPECT_EQ(program.Form.Timer1.Interval(), 20);
    EXPECT_EQ(program.Form.Label1.Caption(), "Frames per second 50");
    EXPECT_EQ(program.Form.Label2.Caption(), "Samples per pixel 5");
    EXPECT_EQ(program.Form.Label3.Caption(), "Samples per second: 22050");
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(StartUpTest, FirstResizeStartsTheScope) {
    Start();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_TRUE(program.Form.Timer1.Enabled());
    EXPECT_FALSE(program.AutoStart);
    ASSERT_TRUE(program.Audio.CaptureBuffer);
    // Round(22050 x 0.13), the product taken in extended precision (a hair above 2866.5).
    EXPECT_EQ(program.Audio.CaptureBufferDesc.dwBufferBytes, 2867u * 2);
    EXPECT_EQ(program.Form.StartOscBtn.Caption(), "Stop Oscilloscope");
    EXPECT_TRUE(program.Form.RecordBtn.Enabled());
    EXPECT_EQ(program.Form.RecordBtn.Caption(), "Record (max 600 sec)");
    EXPECT_FALSE(program.Form.LoadBtn.Enabled());
}

TEST_F(StartUpTest, WithoutAMicrophoneShowsOneMessageListsTheInputsAndEnds) {
    sound.SetCaptureDevices({"USB line input", "HD audio microphone"});
    testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot find a microphone: no input description contains \"Audio\" (option D sets "
              "the text)\nInputs:\n  USB line input\n  HD audio microphone\n");
    EXPECT_TRUE(program.StartFailed);
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"cannot find a microphone"});
    EXPECT_TRUE(program.TerminateRequested);
    EXPECT_FALSE(program.ResizeHandlerAttached);
    // No resize ran: nothing was drawn, the scope never started, no tick will come.
    EXPECT_EQ(program.Mode, OperatingMode::Idle);
    EXPECT_FALSE(program.Form.Timer1.Enabled());
    EXPECT_FALSE(program.Drawing.DrawBitmap);
    // A track bar moved now changes nothing.
    program.Form.TrackBar1.SetPosition(70);
    EXPECT_EQ(program.Form.Timer1.Interval(), 20);
}

TEST_F(StartUpTest, OptionDFindsAnInputWithoutAudioInItsName) {
    sound.SetCaptureDevices({"HD Webcam C270 Mono", "USB PnP Sound Device"});
    Start({"D", "USB PnP"});
    EXPECT_FALSE(program.StartFailed);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(program.Audio.CaptureDeviceName, "USB PnP Sound Device");
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
}

TEST_F(StartUpTest, ShutDownReleasesTheSoundObjectsInOrder) {
    Start();
    ShutDown(program);
    EXPECT_EQ(sound.FreedObjects(), (std::vector<std::string>{"CaptureBuffer", "CaptureDevice",
                                                              "PrimaryBuffer", "SoundDevice"}));
    EXPECT_EQ(sound.LiveObjects(), 0);
}

}  // namespace
