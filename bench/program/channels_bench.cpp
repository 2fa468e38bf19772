// One frame of the running scope with a loud 1 kHz tone on both channels, as the
// timer composes it: channel 1 alone (the reference), both channels on the time
// display, and the XY figure (without and with persistence). At the window's
// design size (626 x 396 pixels) and with a 1920 x 1080 paint box.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>

#include "program/analyser/analyser_view.h"
#include "program/bench_program.h"

namespace {

enum Form : int { OneChannel = 0, TwoChannels = 1, Xy = 2, XyFading = 3 };

void ChannelFrame(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    program.Form.StartOscBtn.Click();  // frozen: only explicit frames draw

    program.SampleCount = program.ScreenSamples;
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    std::int16_t* first = program.ScopeBuffer.Samples();
    std::int16_t* second = program.ScopeBuffer2.Samples();
    for (std::int32_t i = 0; i < program.SampleCount; ++i) {
        const double phase = 2 * std::numbers::pi * 1000 * i / program.SampleRate;
        first[i] = static_cast<std::int16_t>(30000 * std::sin(phase));
        second[i] = static_cast<std::int16_t>(30000 * std::cos(phase));
    }
    const auto form = static_cast<Form>(state.range(2));
    program.Channel2Active = form != OneChannel;
    program.XyShown = form == Xy || form == XyFading;
    program.XyFade = form == XyFading ? XyPersistence::Long : XyPersistence::Off;
    // The first frame draws and caches the grid.
    ComposeViewFrame(program, first, program.SamplesPerPixel);

    for (auto _ : state) {
        ComposeViewFrame(program, first, program.SamplesPerPixel);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
    }
    state.counters["samples"] = program.SampleCount;
}

}  // namespace

BENCHMARK(ChannelFrame)
    ->ArgNames({"w", "h", "form"})
    ->ArgsProduct({{626}, {396}, {OneChannel, TwoChannels, Xy, XyFading}})
    ->ArgsProduct({{1920}, {1080}, {OneChannel, TwoChannels, Xy, XyFading}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
