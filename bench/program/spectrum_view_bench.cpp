// One frame of the live spectrum view as the timer draws it, from samples to the
// drawn frame: a new block of 8,192 samples into the ring, its Hann-windowed
// transform, exponential averaging over 8 spectra, the marker, the distortion
// figures, the grid, the curve and the readout. At the window's design size
// (626 x 396 pixels) and with a 1920 x 1080 paint box.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>
#include <vector>

#include "program/analyser/analyser_view.h"
#include "program/analyser/spectrum_view.h"
#include "program/bench_program.h"

namespace {

void SpectrumFrame(benchmark::State& state) {
    BenchProgram bench(static_cast<int>(state.range(0)) - 1, static_cast<int>(state.range(1)) - 1);
    Program& program = bench.program;
    program.Form.StartOscBtn.Click();  // frozen: only the blocks fed here count
    CycleView(program);
    program.FftSize = 8192;
    program.FftWindow = WindowKind::Hann;
    program.SpectrumView.Averaging = AveragingKind::Exponential;
    program.SpectrumView.AverageCount = 8;

    // A 1 kHz tone of half scale with a little of its 2nd harmonic.
    std::vector<std::int16_t> block(8192);
    std::uint64_t sample = 0;
    const auto next = [&] {
        for (std::int16_t& s : block) {
            const double t = static_cast<double>(sample++) / 22050.0;
            s = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 1000 * t) +
                                          160 * std::sin(2 * std::numbers::pi * 2000 * t));
        }
    };
    next();
    FeedAnalyser(program, block.data(), block.size());
    ComposeViewFrame(program, nullptr, program.SamplesPerPixel);  // plans the transform

    for (auto _ : state) {
        state.PauseTiming();
        next();
        state.ResumeTiming();
        FeedAnalyser(program, block.data(), block.size());
        ComposeViewFrame(program, nullptr, program.SamplesPerPixel);
        benchmark::DoNotOptimize(program.Drawing.DrawBitmap->Bits);
    }
    state.counters["points"] = program.FftSize;
    state.counters["pixels"] =
        program.Drawing.DrawBitmap->Width * program.Drawing.DrawBitmap->Height;
}

}  // namespace

BENCHMARK(SpectrumFrame)
    ->ArgNames({"w", "h"})
    ->Args({626, 396})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
