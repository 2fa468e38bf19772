// The spectrogram view's work in one 20 ms tick of the running scope at 192,000 Hz:
// 3,840 new samples into the columns and their rows (FeedSpectrogram), and the
// frame drawn from the image of columns (ComposeSpectrogramFrame), at the window's
// design size and with a 1920 x 1080 paint box. Fifty such ticks make a second of
// sound, so a tick well under 20 ms keeps the view up in real time.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>
#include <vector>

#include "program/analyser/spectrogram_view.h"
#include "program/bench_program.h"
#include "program/scope/time_base.h"

namespace {

constexpr double Rate = 192000.0;
constexpr std::size_t TickSamples = 3840;

void SpectrogramTick(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    program.Form.TrackBar3.SetPosition(IndexOfSampleRate(program, 192000));
    program.Form.StartOscBtn.Click();  // stopped: only the ticks below feed and draw
    program.View = ViewKind::Spectrogram;
    program.FftSize = static_cast<std::int32_t>(state.range(2));
    program.SpectrogramOverlap = 0.875;
    // Ten seconds of a sweeping tone, fed a tick at a time round and round.
    std::vector<std::int16_t> sound(static_cast<std::size_t>(10 * Rate));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        sound[i] = static_cast<std::int16_t>(16000 *
                                             std::sin(2 * std::numbers::pi * (500 + 4000 * t) * t));
    }
    // Fill the image first, so each frame draws every column.
    for (std::size_t at = 0; at + TickSamples <= sound.size(); at += TickSamples) {
        FeedSpectrogram(program, sound.data() + at, TickSamples);
    }
    std::size_t at = 0;
    for (auto _ : state) {
        FeedSpectrogram(program, sound.data() + at, TickSamples);
        ComposeSpectrogramFrame(program);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
        at = at + 2 * TickSamples > sound.size() ? 0 : at + TickSamples;
    }
    state.counters["columns"] = static_cast<double>(SpectrogramColumnsMade(program));
    state.counters["pixels"] =
        program.Drawing.DrawBitmap->Width * program.Drawing.DrawBitmap->Height;
}

}  // namespace

BENCHMARK(SpectrogramTick)
    ->ArgNames({"w", "h", "size"})
    ->Args({626, 396, 1024})
    ->Args({626, 396, 8192})
    ->Args({626, 396, 65536})
    ->Args({1920, 1080, 1024})
    ->Args({1920, 1080, 8192})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
