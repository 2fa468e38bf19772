// The capture input going away, or its server no longer answering, and coming back
// while the program runs: the scope says so and recovers by itself or by Stop and
// Start, trying a server that does not answer less and less often; a recording
// keeps what came before the failure, and a playback whose output goes away ends.
#include "program/scope/input_loss.h"

#include <gtest/gtest.h>

#include "program/measure/measure_keys.h"
#include "program/recorder_fixture.h"

namespace {

class InputLossTest : public RecorderFixture {
  protected:
    const std::string lostText = InputLostText("HD Audio Microphone");
    const std::string silentText = InputNotAnsweringText("HD Audio Microphone");

    // When the scope tried to start a capture again during `milliseconds` of 20 ms
    // ticks: the milliseconds since the call.
    std::vector<std::uint32_t> TriesDuring(std::uint32_t milliseconds) {
        std::vector<std::uint32_t> tries;
        for (std::uint32_t waited = 20; waited <= milliseconds; waited += 20) {
            const int before = sound.CallCount(VirtualOp::CaptureStart);
            Tick(20);
            if (sound.CallCount(VirtualOp::CaptureStart) > before) tries.push_back(waited);
        }
        return tries;
    }

    std::span<const std::int16_t> Shown() const {
        return {program.ScopeBuffer.Samples(), static_cast<std::size_t>(program.SampleCount)};
    }
};

TEST_F(InputLossTest, ScopeSaysTheInputIsLostAndRecoversWithNewSamplesOnly) {
    Ticks(1000);
    sound.SetCaptureDevicesPresent(false);
    Tick(20);
    EXPECT_TRUE(program.InputLost);
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(Screen(), ScreenOf(lostText));
    EXPECT_FALSE(program.Form.RecordBtn.Enabled());  // nothing to record
    EXPECT_TRUE(program.Form.StartOscBtn.Enabled());
    EXPECT_TRUE(program.Form.AboutBtn.Enabled());

    // While it is away every try finds nothing, and the status line stays.
    Ticks(2000);
    EXPECT_TRUE(program.InputLost);
    EXPECT_EQ(Screen(), ScreenOf(lostText));

    // It comes back in another list: the same rule chooses the first "Audio" input.
    sound.SetCaptureDevices({"Line In", "USB Audio Microphone"});
    sound.SetCaptureDevicesPresent(true);
    Ticks(InputRetryMilliseconds);
    ASSERT_FALSE(program.InputLost);
    EXPECT_EQ(program.InputRecoveries, 1);
    EXPECT_EQ(program.Audio.CaptureDeviceName, "USB Audio Microphone");
    EXPECT_TRUE(program.Form.RecordBtn.Enabled());
    // The first frames hold the new ring's sound from its start (the ramp from 0),
    // none of the samples from before the loss.
    Tick(20);
    ASSERT_GT(program.SampleCount, 0);
    EXPECT_TRUE(
        IsRamp({program.ScopeBuffer.Samples(), static_cast<std::size_t>(program.SampleCount)}));
    EXPECT_NE(Screen(), ScreenOf(lostText));
}

TEST_F(InputLossTest, StopAndStartLookForTheInputAtOnce) {
    sound.SetServerPresent(false);
    Tick(20);
    ASSERT_TRUE(program.InputLost);

    // Started again while it is still away: the status line stays, the wait goes on.
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_TRUE(program.InputLost);
    EXPECT_EQ(Screen(), ScreenOf(lostText));

    sound.SetServerPresent(true);
    program.Form.StartOscBtn.Click();
    program.Form.StartOscBtn.Click();  // no tick in between
    EXPECT_FALSE(program.InputLost);
    EXPECT_EQ(program.InputRecoveries, 1);
    EXPECT_EQ(program.SampleCount, 0);
}

TEST_F(InputLossTest, ScopeSaysTheServerDoesNotAnswerAndTriesItLessAndLessOften) {
    MeasureKeyPress(program, 'T');  // the trigger's screens, too, start afresh on return
    Ticks(1000);
    sound.SetServerAnswering(false);
    Tick(20);
    EXPECT_TRUE(program.InputLost);
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(Screen(), ScreenOf(silentText));
    EXPECT_FALSE(program.Form.RecordBtn.Enabled());

    // Half a second, then twice as long after each try, up to four seconds.
    EXPECT_EQ(TriesDuring(12'000), (std::vector<std::uint32_t>{500, 1500, 3500, 7500, 11'500}));
    EXPECT_EQ(Screen(), ScreenOf(silentText));

    sound.SetServerAnswering(true);
    EXPECT_EQ(TriesDuring(3500), (std::vector<std::uint32_t>{3500}));
    ASSERT_FALSE(program.InputLost);
    EXPECT_EQ(program.InputRecoveries, 1);
    Tick(20);
    ASSERT_GT(program.SampleCount, 0);
    EXPECT_TRUE(IsRamp(Shown()));

    // Once it has answered, the next silence is tried at the first pace again.
    sound.SetServerAnswering(false);
    Tick(20);
    ASSERT_TRUE(program.InputLost);
    EXPECT_EQ(TriesDuring(1500), (std::vector<std::uint32_t>{500, 1500}));
}

TEST_F(InputLossTest, StartTriesAtOnceAndTheTriesStartAtTheirFirstPaceAgain) {
    sound.SetServerAnswering(false);
    Tick(20);
    ASSERT_EQ(TriesDuring(8000), (std::vector<std::uint32_t>{500, 1500, 3500, 7500}));

    program.Form.StartOscBtn.Click();
    const int before = sound.CallCount(VirtualOp::CaptureStart);
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(sound.CallCount(VirtualOp::CaptureStart), before + 1);
    EXPECT_EQ(Screen(), ScreenOf(silentText));
    EXPECT_EQ(TriesDuring(1500), (std::vector<std::uint32_t>{500, 1500}));
}

// Only a server that does not answer makes a try wait: an input that fails in any
// other way is tried every half second however long it fails.
TEST_F(InputLossTest, OtherFailuresAreTriedAtAnEvenPace) {
    sound.SetCaptureDevicesPresent(false);
    Tick(20);
    ASSERT_TRUE(program.InputLost);
    sound.SetCaptureDevicesPresent(true);
    sound.FailOperation(VirtualOp::CaptureStart, DSERR_NODRIVER);
    EXPECT_EQ(TriesDuring(3000), (std::vector<std::uint32_t>{500, 1000, 1500, 2000, 2500, 3000}));
    EXPECT_EQ(Screen(), ScreenOf(lostText));
}

// Both ways of losing the input while recording: the server goes away, or it stays
// but stops answering.
struct RecordingFailure {
    const char* Name;
    void (VirtualSoundSystem::*Switch)(bool);
    const char* Remark;
};

void PrintTo(const RecordingFailure& c, std::ostream* os) {
    *os << c.Name;
}

class RecordingFailureTest : public InputLossTest,
                             public testing::WithParamInterface<RecordingFailure> {};

TEST_P(RecordingFailureTest, RecordingKeepsWhatCameBeforeAndEndsAsAStop) {
    const RecordingFailure& c = GetParam();
    Record(1000);
    (sound.*c.Switch)(false);
    Ticks(100);

    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    // One second at 22050 Hz, every sample in order.
    ASSERT_EQ(program.RecordedBytes, 44'100u);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples()));
    EXPECT_EQ(program.RecordedSeconds, 1.0);
    EXPECT_EQ(Screen(),
              ScreenOf("Stopped. Press \"PLAY\" to hear 44100 bytes. (1.00 seconds)", c.Remark));
    const FormControls& f = program.Form;
    EXPECT_TRUE(f.PlaySoundBtn.Enabled());
    EXPECT_TRUE(f.SaveBtn.Enabled());
    EXPECT_TRUE(f.ShowBtn.Enabled());
    EXPECT_EQ(f.PlaySoundBtn.Caption(), "Play:44100");

    // Back again: Start finds the input at once; a new recording has no remark.
    (sound.*c.Switch)(true);
    program.Form.StartOscBtn.Click();
    ASSERT_FALSE(program.InputLost);
    Ticks(100);
    Record(500);
    program.Form.RecordBtn.Click();
    EXPECT_EQ(Screen(), ScreenOf("Stopped. Press \"PLAY\" to hear 22050 bytes. (0.50 seconds)"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecordingFailureTest,
    testing::Values(RecordingFailure{"ServerGone", &VirtualSoundSystem::SetServerPresent,
                                     RecordingCutRemark},
                    RecordingFailure{"ServerNotAnswering", &VirtualSoundSystem::SetServerAnswering,
                                     RecordingUnansweredRemark}),
    testing::PrintToStringParamName());

TEST_F(InputLossTest, PlaybackWhoseOutputGoesAwayReturnsToMode7) {
    Record(1000);
    program.Form.RecordBtn.Click();
    program.Form.PlaySoundBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Playing);
    Ticks(200);
    ASSERT_EQ(program.Mode, OperatingMode::Playing);
    sound.SetOutputDevicesPresent(false);
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_TRUE(program.Form.PlaySoundBtn.Enabled());
    // Played again while the output is away: nothing plays, the mode comes back.
    program.Form.PlaySoundBtn.Click();
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
}

}  // namespace
