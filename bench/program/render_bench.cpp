// One frame of the running scope as the timer draws it: the grid from its cache,
// a full screen of samples as the trace, no presentation. Measured at the window's
// design size (626 x 396 pixels, 2815 samples) and with a 1920 x 1080 paint box,
// with the trigger and the measurement readout off (as at start) and on.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>
#include <vector>

#include "program/bench_program.h"
#include "program/measure/measure_keys.h"
#include "program/measure/trigger.h"
#include "program/scope/trace.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"

namespace {

void RenderFrame(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    program.Form.StartOscBtn.Click();  // frozen: only explicit frames draw

    // A 100 Hz tone of half scale over the whole screen.
    program.SampleCount = program.ScreenSamples;
    std::int16_t* samples = program.ScopeBuffer.Samples();
    for (std::int32_t i = 0; i < program.SampleCount; ++i) {
        samples[i] =
            static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 100 * i / 22050.0));
    }
    const bool measured = state.range(2) != 0;
    if (measured) {
        MeasureKeyPress(program, 'T');  // rising trigger: level marker and state label
        MeasureKeyPress(program, 'M');  // the readout, measured anew every frame
    }
    ComposeFrame(program, samples, program.SamplesPerPixel);  // draws and caches the grid

    for (auto _ : state) {
        ComposeFrame(program, samples, program.SamplesPerPixel);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
    }
    state.counters["samples"] = program.SampleCount;
    state.counters["pixels"] =
        program.Drawing.DrawBitmap->Width * program.Drawing.DrawBitmap->Height;
}

}  // namespace

// The trigger's own work in a live tick: finding the newest rising crossing in two
// screens of a 100 Hz tone and copying that screen into ScopeBuffer, with the
// trigger point at the left edge or (point 50) in the middle of the screen.
void TriggerSearch(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    MeasureKeyPress(program, 'T');
    for (std::int64_t step = 0; step < state.range(2) / 10; ++step) MeasureKeyPress(program, ']');
    std::vector<std::int16_t> tone(2 * static_cast<std::size_t>(program.ScreenSamples));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] =
            static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 100 * i / 22050.0));
    }
    KeepTriggerHistory(program, tone.data(), tone.size());
    for (auto _ : state) {
        ShowTriggeredScreen(program);
        benchmark::DoNotOptimize(program.ScopeBuffer.Samples());
    }
    state.counters["samples"] = static_cast<double>(tone.size());
}

BENCHMARK(RenderFrame)
    ->ArgNames({"w", "h", "measured"})
    ->Args({626, 396, 0})
    ->Args({626, 396, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TriggerSearch)
    ->ArgNames({"w", "h", "point"})
    ->Args({626, 396, 0})
    ->Args({626, 396, 50})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 50})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
