// The input and output chosen by the user on the virtual devices: which input the
// start takes, the lists following devices that come and go, a chosen input that
// goes away and returns, and playback on the chosen output.
#include "program/sound/device_choice.h"

#include "program/recorder_fixture.h"
#include "program/scope/input_loss.h"

namespace {

const std::vector<std::string> ThreeInputs = {"HD Audio Microphone", "USB PnP Sound Device",
                                              "HD Webcam C270 Mono"};

std::vector<std::string> Descriptions(const std::vector<DeviceChoice>& choices) {
    std::vector<std::string> descriptions;
    for (const DeviceChoice& choice : choices) {
        descriptions.push_back(choice.Description + (choice.InUse ? " *" : "") +
                               (choice.Present ? "" : " (away)"));
    }
    return descriptions;
}

struct StartCase {
    const char* Name;
    std::string Remembered;  // the input kept in the settings
    std::vector<std::string> Arguments;
    std::string Expected;  // the input taken
    std::string RememberedDescription = {};
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.Name;
}

class StartInputTest : public ProgramFixture, public testing::WithParamInterface<StartCase> {};

TEST_P(StartInputTest, DWinsThenTheRememberedInputThenTheFirstAudioInput) {
    const StartCase& c = GetParam();
    sound.SetCaptureDevices(ThreeInputs);
    MemorySettingsStore store;
    if (!c.Remembered.empty()) store.Values["devices/input"] = c.Remembered;
    if (!c.RememberedDescription.empty()) {
        store.Values["devices/inputDescription"] = c.RememberedDescription;
    }
    program.Settings = &store;
    Start(c.Arguments);
    EXPECT_EQ(program.Audio.CaptureDeviceName, c.Expected);
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(store.Writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StartInputTest,
    testing::Values(
        StartCase{"Nothing", "", {}, "HD Audio Microphone"},
        StartCase{"RememberedPresent", "virtual:USB PnP Sound Device", {}, "USB PnP Sound Device"},
        StartCase{"RememberedAway", "virtual:Gone Audio", {}, "HD Audio Microphone"},
        // The server named it anew: its description finds it.
        StartCase{"RememberedRenamed", "pulse:old-name", {}, "USB PnP Sound Device",
                  "USB PnP Sound Device"},
        StartCase{"DInOtherLetterCase", "virtual:USB PnP Sound Device", {"D", "webcam"},
                  "HD Webcam C270 Mono"},
        StartCase{"DInCapitals", "", {"d", "HD WEBCAM"}, "HD Webcam C270 Mono"}),
    testing::PrintToStringParamName());

TEST(DescriptionContainsTest, IgnoresLetterCaseOnlyWhenAsked) {
    EXPECT_TRUE(DescriptionContains("HD Webcam C270 Mono", "webCAM", true));
    EXPECT_FALSE(DescriptionContains("HD Webcam C270 Mono", "webcam", false));
    // Latin-1 capitals in UTF-8: "MICRO ÉTÉ" holds "micro été".
    EXPECT_TRUE(DescriptionContains("MICRO \xC3\x89T\xC3\x89", "micro \xC3\xA9t\xC3\xA9", true));
    EXPECT_FALSE(DescriptionContains("HD Audio", "Webcam", true));
}

class DeviceChoiceTest : public RecorderFixture {
  protected:
    DeviceChoiceTest() {
        sound.SetCaptureDevices(ThreeInputs);
        sound.SetOutputDevices({"Speakers Audio", "Headphones"});
        program.Settings = &store;
    }
    MemorySettingsStore store;
};

TEST_F(DeviceChoiceTest, ChoosingAnInputSwitchesTheRunningScopeAndIsRemembered) {
    EXPECT_EQ(Descriptions(InputChoices(program)),
              (std::vector<std::string>{"HD Audio Microphone *", "USB PnP Sound Device",
                                        "HD Webcam C270 Mono"}));
    ASSERT_TRUE(ChooseInput(program, "virtual:HD Webcam C270 Mono"));
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Webcam C270 Mono");
    EXPECT_EQ(store.Values["devices/input"], "virtual:HD Webcam C270 Mono");
    EXPECT_EQ(store.Values["devices/inputDescription"], "HD Webcam C270 Mono");
    EXPECT_EQ(CaptureInputFailure(program.Audio), DS_OK) << "the scope runs on";
    EXPECT_FALSE(program.InputLost);
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_FALSE(ChooseInput(program, "virtual:No Such Device"));
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Webcam C270 Mono");

    // Not while a recording runs: the recording keeps its input.
    Record(100);
    EXPECT_FALSE(CanChooseInput(program));
    EXPECT_FALSE(ChooseInput(program, "virtual:USB PnP Sound Device"));
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Webcam C270 Mono");
    EXPECT_EQ(program.Mode, OperatingMode::Recording);
}

TEST_F(DeviceChoiceTest, AChosenInputThatGoesAwayIsALostInputUntilItReturns) {
    ASSERT_TRUE(ChooseInput(program, "virtual:HD Webcam C270 Mono"));
    Ticks(200);
    sound.SetCaptureDevicesPresent(false);
    Tick(20);
    ASSERT_TRUE(program.InputLost);
    EXPECT_EQ(Screen(), ScreenOf(InputLostText("HD Webcam C270 Mono")));
    // The lists follow: with every input away the chosen one is shown as away.
    EXPECT_EQ(Descriptions(InputChoices(program)),
              (std::vector<std::string>{"HD Webcam C270 Mono (away)"}));

    // Others come back, the chosen one not yet: the rule of the start takes the
    // first "Audio" input meanwhile; the choice stays remembered.
    sound.SetCaptureDevices({"USB PnP Sound Device", "HD Audio Microphone"});
    sound.SetCaptureDevicesPresent(true);
    Ticks(InputRetryMilliseconds);
    ASSERT_FALSE(program.InputLost);
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Audio Microphone");
    EXPECT_EQ(Descriptions(InputChoices(program)),
              (std::vector<std::string>{"USB PnP Sound Device", "HD Audio Microphone *",
                                        "HD Webcam C270 Mono (away)"}));
    EXPECT_EQ(store.Values["devices/input"], "virtual:HD Webcam C270 Mono");

    // The chosen one returns and is chosen again.
    sound.SetCaptureDevices(ThreeInputs);
    ASSERT_TRUE(ChooseInput(program, "virtual:HD Webcam C270 Mono"));
    EXPECT_EQ(program.Audio.CaptureDeviceName, "HD Webcam C270 Mono");
    EXPECT_EQ(CaptureInputFailure(program.Audio), DS_OK);
}

TEST_F(DeviceChoiceTest, PlaybackGoesToTheChosenOutput) {
    EXPECT_EQ(Descriptions(OutputChoices(program)),
              (std::vector<std::string>{"Speakers Audio *", "Headphones"}));
    Record(200);
    program.Form.RecordBtn.Click();
    program.Form.PlaySoundBtn.Click();
    ASSERT_FALSE(sound.Played().empty());
    EXPECT_EQ(sound.Played().back().device, "Speakers Audio");

    // Chosen while it plays: the play stops, and the next one goes to the new output.
    ASSERT_TRUE(ChooseOutput(program, "virtual:Headphones"));
    EXPECT_EQ(store.Values["devices/output"], "virtual:Headphones");
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(Descriptions(OutputChoices(program)),
              (std::vector<std::string>{"Speakers Audio", "Headphones *"}));
    program.Form.PlaySoundBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    EXPECT_EQ(sound.Played().back().device, "Headphones");
    EXPECT_EQ(sound.Played().back().source, PlayedSound::Source::SecondaryBuffer);
    // The waveform output of the marked middle goes there too.
    const std::vector<std::uint8_t> block(400, 0);
    ASSERT_EQ(PlayThroughWaveOut(program, block), MMSYSERR_NOERROR);
    EXPECT_EQ(sound.Played().back().source, PlayedSound::Source::WaveOut);
    EXPECT_EQ(sound.Played().back().device, "Headphones");
}

TEST_F(DeviceChoiceTest, TheRememberedOutputIsOpenedAtStartWhenPresent) {
    store.Values["devices/output"] = "virtual:Headphones";
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        if (!present) sound.SetOutputDevices({"Speakers Audio"});
        Program next{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};
        next.Settings = &store;
        next.CommandLine = {"oscilloscope"};
        LoadFormDescription(next.Form);
        WireHandlers(next);
        FormCreate(next);
        EXPECT_EQ(next.Audio.OutputDeviceName, present ? "Headphones" : "Speakers Audio");
        EXPECT_EQ(WaveOutDeviceId(next.Audio, sound), present ? 1u : WAVE_MAPPER);
    }
}

}  // namespace
