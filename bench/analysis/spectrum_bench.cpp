// Speed of the live spectrum's arithmetic: 16-bit samples to a windowed, averaged
// spectrum in dBFS, as the spectrum view does for each frame, at 8,192 and 65,536
// points; and the distortion figures of a sine at the largest size.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis/sine_distortion.h"
#include "analysis/spectrum.h"
#include "analysis/spectrum_averaging.h"

namespace {

constexpr double Rate = 48000.0;

std::vector<std::int16_t> Sound(int count) {
    std::vector<std::int16_t> x(static_cast<std::size_t>(count));
    std::uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        state = state * 1664525U + 1013904223U;
        const double noise = static_cast<double>(static_cast<std::int16_t>(state >> 16)) / 64;
        const double tone = 20000 * std::sin(2 * std::numbers::pi * 1000.0 * k / Rate);
        x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::nearbyint(tone + noise));
    }
    return x;
}

// One frame: the spectrum of the newest samples, into the average, to dBFS.
void BM_HannSpectrumExponentialAverage(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const auto rigour = state.range(1) ? PlanRigour::Measure : PlanRigour::Estimate;
    const auto sound = Sound(size);
    FftPlanCache cache(rigour);
    ExponentialAverage average(8);
    ComputeSpectrum(cache, std::span<const std::int16_t>(sound), Rate, size, WindowKind::Hann);
    for (auto _ : state) {
        const Spectrum spectrum = ComputeSpectrum(cache, std::span<const std::int16_t>(sound), Rate,
                                                  size, WindowKind::Hann);
        auto levels = LevelsDbfs(average.Add(spectrum.Amplitude));
        benchmark::DoNotOptimize(levels.data());
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(BM_HannSpectrumExponentialAverage)
    ->ArgNames({"points", "measured_plan"})
    ->Args({8192, 0})
    ->Args({8192, 1})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_SineDistortion(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const auto sound = Sound(size);
    FftPlanCache cache;
    for (auto _ : state) {
        auto figures = AnalyseSine(cache, std::span<const std::int16_t>(sound), Rate, size);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_SineDistortion)->Arg(65536)->Unit(benchmark::kMicrosecond);

// Making a plan, which a change of size or window costs once.
void BM_PlanAndWindow(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FftPlanCache cache;
        benchmark::DoNotOptimize(&cache.Plan(size));
        benchmark::DoNotOptimize(&cache.WindowOf(WindowKind::BlackmanHarris, size));
    }
}
BENCHMARK(BM_PlanAndWindow)->Arg(8192)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
