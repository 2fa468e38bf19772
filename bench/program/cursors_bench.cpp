// One frame of the stopped scope with the cursors and their readout beside the same
// frame without them (the cursors should add at most a tenth), at the window's
// design size and with a 1920 x 1080 paint box. "cursors": 0 off, 1 both pairs
// standing still (the readout's lines copied from their cache), 2 both pairs with
// time cursor 1 moved every frame, as while it is dragged (its line rendered anew).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>

#include "program/bench_program.h"
#include "program/measure/cursors.h"
#include "program/measure/measure_keys.h"
#include "program/scope/trace.h"

namespace {

void CursorFrame(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    program.Form.StartOscBtn.Click();  // stopped: only explicit frames draw
    program.SampleCount = program.ScreenSamples;
    std::int16_t* samples = program.ScopeBuffer.Samples();
    for (std::int32_t i = 0; i < program.SampleCount; ++i) {
        samples[i] =
            static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 100 * i / 22050.0));
    }
    const std::int64_t cursors = state.range(2);
    if (cursors != 0) {
        for (int press = 0; press < 3; ++press) MeasureKeyPress(program, 'C');  // both
    }
    ComposeFrame(program, samples, program.SamplesPerPixel);  // draws and caches the grid
    const std::int32_t column = TimeCursorX(program, 0);
    std::int32_t frame = 0;
    for (auto _ : state) {
        if (cursors == 2) MoveTimeCursor(program, 0, column + (++frame % 2));
        ComposeFrame(program, samples, program.SamplesPerPixel);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
    }
    state.counters["pixels"] =
        program.Drawing.DrawBitmap->Width * program.Drawing.DrawBitmap->Height;
}

}  // namespace

BENCHMARK(CursorFrame)
    ->ArgNames({"w", "h", "cursors"})
    ->Args({626, 396, 0})
    ->Args({626, 396, 1})
    ->Args({626, 396, 2})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
