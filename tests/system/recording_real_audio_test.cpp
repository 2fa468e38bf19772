// Recording and playback through the program's own handlers on the Qt backend,
// against a private PulseAudio server (with_private_pulse.sh --no-tone): a sox
// tone is played into the null sink and recorded from the source that hears it;
// then the recording is played back and the sink's monitor is captured by parec.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
constexpr int Rate = 22050;         // the program's start rate
constexpr double ToneHz = 1000.0;   // what sox plays
constexpr double ToneVolume = 0.5;  // fraction of full scale
constexpr double Amplitude = ToneVolume * 32767;
constexpr std::size_t Window = Rate / 100;  // 10 ms

// Peaks of consecutive 10 ms windows.
std::vector<int> WindowPeaks(std::span<const std::int16_t> s) {
    std::vector<int> peaks;
    for (std::size_t start = 0; start + Window <= s.size(); start += Window) {
        int peak = 0;
        for (std::size_t i = start; i < start + Window; ++i)
            peak = std::max(peak, std::abs(int{s[i]}));
        peaks.push_back(peak);
    }
    return peaks;
}

// The stretch of a capture from the first to the last sample above half the tone.
struct Stretch {
    std::size_t Begin = 0;
    std::size_t End = 0;  // one past the last
};
std::optional<Stretch> Heard(std::span<const std::int16_t> s) {
    constexpr int Level = static_cast<int>(Amplitude / 2);
    const auto loud = [](std::int16_t v) { return std::abs(int{v}) > Level; };
    const auto begin = std::find_if(s.begin(), s.end(), loud);
    if (begin == s.end()) return std::nullopt;
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    return Stretch{static_cast<std::size_t>(begin - s.begin()),
                   static_cast<std::size_t>(s.rend() - last)};
}

class RecordingRealAudio : public testing::Test {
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
        for (QProcess* process : {&tone, &monitor}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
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
    void RunTimer(double seconds) {
        RunTimer(seconds, [] { return false; });
    }

    // The newest screenful of the running scope holds the tone.
    bool ScopeHearsTheTone() const {
        const std::int16_t* s = program->ScopeBuffer.Samples();
        const int peak = std::accumulate(s, s + program->SampleCount, 0, [](int m, std::int16_t v) {
            return std::max(m, std::abs(int{v}));
        });
        return peak > Amplitude / 2;
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<Program> program;
    QProcess tone;
    QProcess monitor;
};

TEST_F(RecordingRealAudio, RecordsAToneAndPlaysItBackWhole) {
    // 12 s of tone into the null sink; the recording is taken from its middle.
    tone.start("/bin/sh",
               {"-c", QString("sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 12 sine %1 "
                              "vol %2 | pacat --playback --device=osc_null --rate=44100 "
                              "--channels=1 --format=s16le --latency-msec=100")
                          .arg(ToneHz)
                          .arg(ToneVolume)});
    ASSERT_TRUE(tone.waitForStarted());
    RunTimer(6.0, [this] { return ScopeHearsTheTone(); });
    ASSERT_TRUE(ScopeHearsTheTone()) << "the tone never reached the scope";
    RunTimer(0.3);

    program->Form.RecordBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::Recording);
    RunTimer(3.0);
    EXPECT_GT(program->Form.ProgressBar1.Position(), 2 * Rate * 2);
    program->Form.RecordBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::IdleWithRecording);

    const std::uint32_t bytes = program->RecordedBytes;
    EXPECT_EQ(program->RecordedSeconds, bytes / (2.0 * Rate));
    EXPECT_NEAR(program->RecordedSeconds, 3.0, 0.3);
    EXPECT_EQ(program->Form.PlaySoundBtn.Caption(), "Play:" + std::to_string(bytes));
    const std::span<const std::int16_t> recorded = program->RecordedData.Samples();
    ASSERT_EQ(recorded.size() * 2, bytes);
    EXPECT_NEAR(CrossingFrequency(recorded, Rate), ToneHz, ToneHz * 0.01);
    const std::vector<int> recordedPeaks = WindowPeaks(recorded);
    EXPECT_GT(*std::min_element(recordedPeaks.begin(), recordedPeaks.end()), 0.8 * Amplitude)
        << "the recording has a gap";

    // Silence in the sink, then the playback, heard on the sink's monitor.
    ASSERT_TRUE(tone.waitForFinished(15000));
    RunTimer(0.5);
    monitor.start("parec", {"--device=osc_null.monitor", "--rate=22050", "--channels=1",
                            "--format=s16le", "--latency-msec=20", "--raw"});
    ASSERT_TRUE(monitor.waitForStarted());
    // parec delivers nothing for a while after its start: play only once a quarter
    // of a second of the monitor's silence has come in.
    RunTimer(5.0, [this] { return monitor.bytesAvailable() >= Rate / 2; });
    ASSERT_GE(monitor.bytesAvailable(), Rate / 2) << "parec delivers nothing";
    program->Form.PlaySoundBtn.Click();
    ASSERT_EQ(program->Mode, OperatingMode::Playing);
    RunTimer(program->RecordedSeconds + 3.0,
             [this] { return program->Mode != OperatingMode::Playing; });
    EXPECT_EQ(program->Mode, OperatingMode::IdleWithRecording) << "playback never ended";
    // The server may still sound the last part for a moment; the button follows.
    const std::string playCaption = "Play:" + std::to_string(bytes);
    RunTimer(1.0, [&] { return program->Form.PlaySoundBtn.Caption() == playCaption; });
    EXPECT_EQ(program->Form.PlaySoundBtn.Caption(), playCaption);
    RunTimer(1.0);
    monitor.terminate();
    ASSERT_TRUE(monitor.waitForFinished(5000));
    const QByteArray raw = monitor.readAllStandardOutput();
    std::vector<std::int16_t> heard(static_cast<std::size_t>(raw.size()) / 2);
    std::memcpy(heard.data(), raw.constData(), heard.size() * 2);

    const std::optional<Stretch> played = Heard(heard);
    ASSERT_TRUE(played) << "the playback was not heard in " << heard.size() << " samples";
    const double heardSeconds = static_cast<double>(played->End - played->Begin) / Rate;
    EXPECT_NEAR(heardSeconds, program->RecordedSeconds, 0.050);
    const std::span<const std::int16_t> tonePart =
        std::span<const std::int16_t>(heard).subspan(played->Begin, played->End - played->Begin);
    EXPECT_NEAR(CrossingFrequency(tonePart, Rate), ToneHz, ToneHz * 0.01);
    std::printf("recorded %.4f s at %.2f Hz; heard %.4f s at %.2f Hz on the monitor\n",
                program->RecordedSeconds, CrossingFrequency(recorded, Rate), heardSeconds,
                CrossingFrequency(tonePart, Rate));
    const std::vector<int> heardPeaks = WindowPeaks(tonePart);
    ASSERT_FALSE(heardPeaks.empty());
    EXPECT_GT(*std::min_element(heardPeaks.begin(), heardPeaks.end()), 0.8 * Amplitude)
        << "the playback has a gap";
}

}  // namespace
