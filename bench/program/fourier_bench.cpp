// The Fourier commands as the user meets them, on a program with the virtual sound
// devices:
//   - F-Spect: the click that computes the amplitude spectrum of the screen, and the
//     next frame that draws it with the grid and its frequency labels, at the window's
//     design size (2815 samples on screen) and on a 2221-pixel paint box at 10 samples
//     per pixel (20,000 samples), after a first request; goals 10 ms and 40 ms;
//   - smoothing of a 600-second recording at 22,050 Hz by the key A, up to the start
//     of its playback; goal 1 s.
// Both use every core; the CPU column is the whole process's processor time, which
// tells how far a busy machine stretched the wall-clock figure.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <numbers>

#include "audio/virtual/virtual_sound_system.h"
#include "program/bench_program.h"
#include "program/fourier/fourier_view.h"
#include "program/fourier/key_commands.h"
#include "program/scope/trace.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"

namespace {

// Mixed tones: a voice-like band with overtones.
std::int16_t SampleAt(std::int64_t k, double rate) {
    const double t = static_cast<double>(k) / rate;
    return static_cast<std::int16_t>(
        std::lrint(9000 * std::sin(2 * std::numbers::pi * 220 * t) +
                   5000 * std::sin(2 * std::numbers::pi * 1330 * t + 0.3) +
                   3000 * std::sin(2 * std::numbers::pi * 5100 * t + 1.1)));
}

void FSpectToFrame(benchmark::State& state) {
    auto bench = std::make_unique<BenchProgram>(static_cast<int>(state.range(0)), 395);
    bench->program.Form.StartOscBtn.Click();  // frozen: only explicit frames draw
    Program& program = bench->program;
    program.Form.TrackBar2.SetPosition(static_cast<int>(state.range(1)));
    program.SampleCount = program.ScreenSamples;
    for (std::int32_t k = 0; k < program.SampleCount; ++k)
        program.ScopeBuffer.Samples()[k] = SampleAt(k, program.SampleRate);
    // The first request builds the table for this length.
    program.Form.FSButton.Click();
    program.Form.FSButton.Click();

    for (auto _ : state) {
        program.Form.FSButton.Click();
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
        state.PauseTiming();
        program.Form.FSButton.Click();  // off again for the next round
        state.ResumeTiming();
    }
    state.counters["samples"] = program.SampleCount;
}

BENCHMARK(FSpectToFrame)
    ->Args({625, 5})
    ->Args({2221, 10})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void SmoothRecording600s(benchmark::State& state) {
    constexpr std::int32_t rate = 22050;
    constexpr std::size_t count = 600 * rate;
    auto bench = std::make_unique<BenchProgram>(625, 395);
    bench->program.Form.StartOscBtn.Click();  // frozen: only explicit frames draw
    Program& program = bench->program;
    program.RecordedData = SampleBlock::Zeroed(count * 2);
    std::int16_t* samples = program.RecordedData.Samples().data();
    for (std::size_t k = 0; k < count; ++k)
        samples[k] = SampleAt(static_cast<std::int64_t>(k), rate);
    program.RecordedBytes = static_cast<std::uint32_t>(count * 2);
    program.RecordedSeconds = 600.0;
    SetUpPlaybackFormat(program.Audio, rate, program.RecordedSeconds, program.Audio.LastResult);
    program.Mode = OperatingMode::IdleWithRecording;

    for (auto _ : state) {
        FormKeyPress(program, 'a');
        benchmark::DoNotOptimize(program.WorkBuffer.Bytes());
    }
    state.counters["samples"] = static_cast<double>(count);
}

BENCHMARK(SmoothRecording600s)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
