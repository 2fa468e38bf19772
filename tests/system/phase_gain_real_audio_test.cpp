// The two-channel readout through the program's own handlers against a private
// PulseAudio server (with_private_pulse.sh --no-tone): a stereo 1 kHz sine made by
// sox is played into the stereo null sink, channel 2 at half channel 1's amplitude
// and a set phase ahead of it; the program captures both channels from the stereo
// source that hears that sink (option D Stereo, key 2), and the phase and gain of channel 2 against channel 1
// must be those sox made. In phase, the two channels' crossings lie on the same
// sample.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "audio/create_sound_system.h"
#include "measure/crossings.h"
#include "measure/signal_measures.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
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
constexpr double Volume1 = 0.5;
constexpr double Volume2 = 0.25;

struct PhaseCase {
    const char* name;
    double degrees;  // channel 2 ahead of channel 1
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

// The rising crossings of the middle level (as the readout's frequency takes them),
// placed between samples.
std::vector<double> MiddleCrossings(std::span<const std::int16_t> samples) {
    std::vector<double> crossings;
    const auto levels = MeasureLevels(samples);
    if (!levels) return crossings;
    CrossingScanner scanner = FrequencyCount::MiddleCrossings(*levels);
    scanner.Scan(samples, [&](double at) { crossings.push_back(at); });
    return crossings;
}

class TwoChannelRealAudio : public testing::TestWithParam<PhaseCase> {
  protected:
    void SetUp() override {
        ASSERT_STRNE(std::getenv("OSCILLOSCOPE_AUDIO"), "virtual");
        sound = CreateSoundSystem();
        program = std::make_unique<Program>(
            ProgramServices{clock, dialogs, *sound, aboutBox, aboutSettings, opener});
        program->CommandLine = {"oscilloscope", "D", "Stereo"};
        LoadFormDescription(program->Form);
        WireHandlers(*program);
        FormCreate(*program);
        ASSERT_FALSE(program->StartFailed);
        ASSERT_EQ(program->Audio.CaptureDeviceName, "Oscilloscope Test Stereo Input");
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

    // sox makes the stereo tone as a file and paplay plays it: one process, so the
    // next case's tone never plays over a tone left running. sox's phase is a
    // fraction of a cycle from 0 to 100 %, by which the channel leads.
    void PlayStereo(double degrees) {
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath("tone.wav");
        const double percent = std::fmod(degrees / 3.6 + 100.0, 100.0);
        QProcess sox;
        sox.start("sox", {"-q",
                          "-r",
                          "44100",
                          "-n",
                          "-b",
                          "16",
                          "-c",
                          "2",
                          file,
                          "synth",
                          "30",
                          "sine",
                          QString::number(ToneHz),
                          "sine",
                          QString::number(ToneHz),
                          "0",
                          QString::number(percent, 'g', 10),
                          "remix",
                          "1v" + QString::number(Volume1),
                          "2v" + QString::number(Volume2)});
        ASSERT_TRUE(sox.waitForFinished(30000));
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
        tone.start("paplay", {"--device=osc_stereo_null", "--latency-msec=100", file});
        ASSERT_TRUE(tone.waitForStarted());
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

    std::span<const std::int16_t> Channel(int number) const {
        const SampleMemory& buffer = number == 1 ? program->ScopeBuffer : program->ScopeBuffer2;
        return {buffer.Samples(), static_cast<std::size_t>(program->SampleCount)};
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<Program> program;
    QTemporaryDir folder;
    QProcess tone;
};

TEST_P(TwoChannelRealAudio, PhaseAndGainOfChannelTwoAgainstChannelOne) {
    const PhaseCase& c = GetParam();
    PlayStereo(c.degrees);
    MeasureKeyPress(*program, '2');
    MeasureKeyPress(*program, 'M');

    // Both channels on screen with the tone in them, then a second more, so that
    // the screen holds nothing from before the tone began.
    const auto bothHeard = [this] {
        if (!ReadoutHasTwoChannels(*program)) return false;
        const ChannelsReading reading = MeasureChannels(*program);
        return reading.Pair && reading.Channel1.Hertz &&
               std::abs(*reading.Channel1.Hertz - ToneHz) < 5;
    };
    RunTimer(8.0, bothHeard);
    ASSERT_TRUE(program->Channel2Active) << "channel 2 was never captured";
    ASSERT_TRUE(bothHeard()) << "the tone never reached both channels";
    RunTimer(1.0, [] { return false; });
    // A sound lost in the last tick (a busy machine) leaves a screen still filling
    // again: the stop is made on a whole one.
    RunTimer(2.0, bothHeard);
    ASSERT_TRUE(bothHeard()) << "no whole screen of both channels after the tone began";
    program->Form.StartOscBtn.Click();  // stop: the screen shown stays
    program->Form.Timer1.Tick();

    const ChannelsReading reading = MeasureChannels(*program);
    ASSERT_TRUE(reading.Pair);
    std::printf("%s: phase %.3f degrees (made %.1f), gain %.4f dB (made %.4f)\n", c.name,
                reading.Pair->PhaseDegrees, c.degrees, reading.Pair->GainDb,
                20 * std::log10(Volume2 / Volume1));
    EXPECT_NEAR(std::remainder(reading.Pair->PhaseDegrees - c.degrees, 360.0), 0.0, 1.0);
    EXPECT_NEAR(reading.Pair->GainDb, 20 * std::log10(Volume2 / Volume1), 0.1);
    const std::vector<std::string> lines = ReadoutLines(*program);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], PairReadoutText(reading.Pair));

    if (c.degrees == 0.0) {
        // The same sine at two amplitudes: each rising crossing of channel 1 has
        // one of channel 2 within half a sample of it (a frame slipped between the
        // channels would put them a whole sample or more apart).
        const std::vector<double> crossings1 = MiddleCrossings(Channel(1));
        const std::vector<double> crossings2 = MiddleCrossings(Channel(2));
        ASSERT_GT(crossings1.size(), 10u);
        ASSERT_FALSE(crossings2.empty());
        for (const double at : crossings1) {
            const auto after = std::lower_bound(crossings2.begin(), crossings2.end(), at);
            double nearest = after == crossings2.end() ? crossings2.back() : *after;
            if (after != crossings2.begin() && at - *(after - 1) < std::abs(nearest - at)) {
                nearest = *(after - 1);
            }
            EXPECT_NEAR(nearest, at, 0.5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, TwoChannelRealAudio,
                         testing::Values(PhaseCase{"InPhase", 0.0}, PhaseCase{"Leads90", 90.0},
                                         PhaseCase{"Lags135", -135.0}),
                         [](const testing::TestParamInfo<PhaseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
