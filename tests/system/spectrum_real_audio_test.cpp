// The spectrum view through the program's own handlers against a private
// PulseAudio server (with_private_pulse.sh --no-tone): sox mixes a 1 kHz sine with
// its 2nd harmonic at -40 dB and its 3rd at -50 dB and plays it into the null sink;
// the program captures it from the source that hears the sink and its spectrum's
// marker and distortion readout must give the tone back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/create_sound_system.h"
#include "program/analyser/analyser_view.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"
#include "support/about_box.h"
#include "support/url_opener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double ToneHz = 1000.0;
constexpr double Second = 0.005;                      // -40 dB of the fundamental's 0.5
constexpr double Third = 0.5 * 0.0031622776601683794;  // -50 dB
// sqrt(0.01^2 + 0.00316^2) = 1.0488 %.
const double KnownThdPercent = 100.0 * std::hypot(Second / 0.5, Third / 0.5);

class SpectrumRealAudio : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_STRNE(std::getenv("OSCILLOSCOPE_AUDIO"), "virtual");
        sound = CreateSoundSystem();
        program = std::make_unique<Program>(
            ProgramServices{clock, dialogs, *sound, aboutBox, aboutSettings, opener});
        program->CommandLine = {"oscilloscope"};
        LoadFormDescription(program->Form);
        WireHandlers(*program);
        FormCreate(*program);
        ASSERT_FALSE(program->StartFailed);
        ASSERT_EQ(program->Audio.CaptureDeviceName, "Oscilloscope Test Audio Input");
        FormResize(*program);  // the first resize starts the scope
        ASSERT_EQ(program->Mode, OperatingMode::ScopeRunning);
    }
    void TearDown() override {
        if (tone.state() != QProcess::NotRunning) {
            tone.kill();
            tone.waitForFinished();
        }
        if (program) ShutDown(*program);
        program.reset();
        sound.reset();
    }

    // The window's timer: a tick every 20 ms for `seconds`, or until `done`.
    template <typename Done>
    void RunTimer(double seconds, Done done) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && !done()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
            program->Form.Timer1.Tick();
        }
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<Program> program;
    QProcess tone;
};

TEST_F(SpectrumRealAudio, MarkerAndThdOfAToneWithKnownHarmonics) {
    tone.start("/bin/sh",
               {"-c", QString("sox -q -r 44100 -c 3 -n -t raw -e signed -b 16 -c 1 - synth 20 "
                              "sine %1 sine %2 sine %3 remix 1v0.5,2v%4,3v%5 | pacat --playback "
                              "--device=osc_null --rate=44100 --channels=1 --format=s16le "
                              "--latency-msec=100")
                          .arg(ToneHz)
                          .arg(2 * ToneHz)
                          .arg(3 * ToneHz)
                          .arg(Second, 0, 'g', 10)
                          .arg(Third, 0, 'g', 10)});
    ASSERT_TRUE(tone.waitForStarted());
    while (program->View != ViewKind::Spectrum) CycleView(*program);
    program->FftWindow = WindowKind::BlackmanHarris;
    program->FftSize = 16384;

    // The tone's level at the marker, once a whole FFT of it has come in.
    const auto toneHeard = [this] {
        const auto& last = program->SpectrumView.Last;
        return last.Valid && last.Peak && std::abs(last.Peak->Hertz - ToneHz) < 5 &&
               last.Peak->LevelDbfs > -7.0;
    };
    RunTimer(8.0, toneHeard);
    ASSERT_TRUE(toneHeard()) << "the tone never reached the spectrum";
    const std::uint64_t heardAt = program->SpectrumView.Fed;
    RunTimer(4.0, [&] { return program->SpectrumView.Fed > heardAt + 2 * 16384; });
    program->Form.StartOscBtn.Click();  // stop: the spectrum shown stays
    program->Form.Timer1.Tick();

    const SpectrumAnalysis& last = program->SpectrumView.Last;
    ASSERT_TRUE(last.Valid);
    ASSERT_TRUE(last.Peak);
    ASSERT_TRUE(last.Distortion);
    std::printf("marker %.3f Hz %.3f dBFS; THD %.4f %% (known %.4f %%), THD+N %.4f %%, SINAD %.2f dB\n",
                last.Peak->Hertz, last.Peak->LevelDbfs, last.Distortion->ThdPercent,
                KnownThdPercent, last.Distortion->ThdNoisePercent, last.Distortion->SinadDb);
    EXPECT_NEAR(last.Peak->Hertz, ToneHz, 0.5);
    EXPECT_NEAR(last.Peak->LevelDbfs, 20 * std::log10(0.5), 0.5);
    EXPECT_NEAR(last.Distortion->ThdPercent, KnownThdPercent, 0.05);
}

}  // namespace
