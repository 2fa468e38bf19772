// The program's handlers on a server backend while the private PulseAudio server of
// with_private_pulse.sh (its control script in OSC_PULSE_CTL) or its capture
// source goes away and comes back: the scope says the input is lost and recovers
// by itself, a recording keeps what came before the loss, a playback ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <span>
#include <string>

#include "audio/create_sound_system.h"
#include "crossing_frequency.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"
#include "support/about_box.h"
#include "support/url_opener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = 22050;  // the program's start rate

// Runs the server's control script; false when it fails.
bool Server(const std::string& command) {
    const char* control = std::getenv("OSC_PULSE_CTL");
    if (control == nullptr) return false;
    return std::system((std::string(control) + " " + command).c_str()) == 0;
}

class InputLossRealAudio : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_STRNE(std::getenv("OSCILLOSCOPE_AUDIO"), "virtual");
        ASSERT_NE(std::getenv("OSC_PULSE_CTL"), nullptr) << "run under with_private_pulse.sh";
        sound = CreateSoundSystem();
        program = std::make_unique<Program>(
            ProgramServices{clock, dialogs, *sound, aboutBox, aboutSettings, opener});
        program->CommandLine = {"oscilloscope"};
        LoadFormDescription(program->Form);
        WireHandlers(*program);
        FormCreate(*program);
        ASSERT_FALSE(program->StartFailed);
        FormResize(*program);  // the first resize starts the scope
        ASSERT_EQ(program->Mode, OperatingMode::ScopeRunning);
    }
    void TearDown() override {
        // Whatever a test left away comes back for the next one.
        Server("start");
        Server("load-source");
        if (program) ShutDown(*program);
        program.reset();
        sound.reset();
    }

    // The window's timer: a tick every 20 ms for `seconds`, or until `done`; the
    // seconds it took.
    template <typename Done>
    double RunTimer(double seconds, Done done) {
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && !done()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
            program->Form.Timer1.Tick();
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    void RunTimer(double seconds) {
        RunTimer(seconds, [] { return false; });
    }

    std::span<const std::int16_t> Screenful() const {
        return {program->ScopeBuffer.Samples(), static_cast<std::size_t>(program->SampleCount)};
    }
    bool ScopeHears(double hertz) const {
        const auto s = Screenful();
        const int peak = std::accumulate(s.begin(), s.end(), 0, [](int m, std::int16_t v) {
            return std::max(m, std::abs(int{v}));
        });
        return peak > 8000 && std::abs(CrossingFrequency(s, Rate) - hertz) < hertz * 0.02;
    }
    // The tone reaches the running scope.
    void WaitForTone(double hertz) {
        RunTimer(8.0, [&] { return !program->InputLost && ScopeHears(hertz); });
        ASSERT_TRUE(ScopeHears(hertz)) << "no " << hertz << " Hz on the scope";
    }

    // The server stops during the live scope, stays away `away` seconds and comes
    // back with a 300 Hz tone: the loss is noticed, the program waits, and the
    // scope then shows the new tone.
    void ServerAwayAndBack(double away) {
        ASSERT_TRUE(Server("tone 100"));
        WaitForTone(100);
        ASSERT_TRUE(Server("stop"));
        const double noticed = RunTimer(5.0, [this] { return program->InputLost; });
        ASSERT_TRUE(program->InputLost) << "the loss went unnoticed";
        std::printf("loss noticed after %.2f s\n", noticed);
        const std::int32_t countBefore = program->InputRecoveries;
        RunTimer(away - noticed);
        ASSERT_TRUE(program->InputLost) << "recovered while the server was away";

        ASSERT_TRUE(Server("start --tone 300"));
        const double back = RunTimer(10.0, [this] { return !program->InputLost; });
        ASSERT_FALSE(program->InputLost) << "the input never came back";
        std::printf("capture again %.2f s after the server's return\n", back);
        EXPECT_EQ(program->InputRecoveries, countBefore + 1);
        WaitForTone(300);
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<Program> program;
};

TEST_F(InputLossRealAudio, ScopeWaitsWhileTheServerIsAwayBrieflyAndHearsTheNewToneAfter) {
    ServerAwayAndBack(1.0);
}

// Longer than any retry of a server layer that gives up after a while.
TEST_F(InputLossRealAudio, ScopeWaitsWhileTheServerIsAwayLongAndHearsTheNewToneAfter) {
    ServerAwayAndBack(12.0);
}

TEST_F(InputLossRealAudio, ScopeWaitsWhileTheSourceIsAwayAndRecovers) {
    ASSERT_TRUE(Server("tone 100"));
    WaitForTone(100);
    ASSERT_TRUE(Server("unload-source"));
    RunTimer(5.0, [this] { return program->InputLost; });
    ASSERT_TRUE(program->InputLost) << "the loss went unnoticed";
    ASSERT_TRUE(Server("load-source"));
    const double back = RunTimer(10.0, [this] { return !program->InputLost; });
    ASSERT_FALSE(program->InputLost) << "the input never came back";
    std::printf("capture again %.2f s after the source's return\n", back);
    WaitForTone(100);
}

TEST_F(InputLossRealAudio, RecordingKeepsTheToneBeforeTheLossAndPlaysOnceTheServerIsBack) {
    ASSERT_TRUE(Server("tone 1000"));
    WaitForTone(1000);
    program->Form.RecordBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::Recording);
    // The two seconds count from the first sound the new capture stream delivers: the
    // stream takes a while to start, longer in a sanitizer build.
    RunTimer(5.0, [this] {
        DWORD position = 0;
        return program->Audio.CaptureBuffer &&
               program->Audio.CaptureBuffer->GetCurrentPosition(&position, nullptr) == DS_OK &&
               position > 0;
    });
    RunTimer(2.0);
    ASSERT_TRUE(Server("stop"));
    RunTimer(5.0, [this] { return program->Mode != OperatingMode::Recording; });
    ASSERT_EQ(program->Mode, OperatingMode::IdleWithRecording) << "the recording did not end";

    // At least the two seconds before the stop, all of it the tone.
    EXPECT_GE(program->RecordedSeconds, 1.9);
    const std::span<const std::int16_t> recorded = program->RecordedData.Samples();
    ASSERT_EQ(recorded.size() * 2, program->RecordedBytes);
    EXPECT_NEAR(CrossingFrequency(recorded, Rate), 1000.0, 10.0);
    EXPECT_TRUE(program->Form.PlaySoundBtn.Enabled());
    EXPECT_TRUE(program->Form.SaveBtn.Enabled());

    ASSERT_TRUE(Server("start"));
    // Playing needs the output again: the program's output objects were made before
    // the loss. The playback runs and ends by itself.
    RunTimer(3.0);
    program->Form.PlaySoundBtn.Click();
    EXPECT_EQ(program->Mode, OperatingMode::Playing);
    RunTimer(program->RecordedSeconds + 5.0,
             [this] { return program->Mode != OperatingMode::Playing; });
    EXPECT_EQ(program->Mode, OperatingMode::IdleWithRecording);

    // And the scope starts again. Qt's audio layer lists the server's sources again
    // only some time after the server's return (later on a busy machine); until then
    // the start finds no input and waits for it as for a lost one.
    program->Form.StartOscBtn.Click();
    const double back = RunTimer(5.0, [this] { return !program->InputLost; });
    EXPECT_FALSE(program->InputLost) << "the scope never found its input again";
    std::printf("scope running with its input %.2f s after the start\n", back);
}

TEST_F(InputLossRealAudio, PlaybackEndsWhenTheServerGoesAway) {
    ASSERT_TRUE(Server("tone 1000"));
    WaitForTone(1000);
    program->Form.RecordBtn.Click();
    RunTimer(3.0);
    program->Form.RecordBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::IdleWithRecording);
    program->Form.PlaySoundBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::Playing);
    RunTimer(0.5);
    ASSERT_TRUE(Server("stop"));
    const double ended = RunTimer(5.0, [this] { return program->Mode != OperatingMode::Playing; });
    EXPECT_EQ(program->Mode, OperatingMode::IdleWithRecording);
    std::printf("playback ended %.2f s after the server stopped\n", ended);
    ASSERT_TRUE(Server("start"));
}

}  // namespace
