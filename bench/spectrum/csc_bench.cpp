// Speed of the DFT engine beside the straightforward reference computation, on the
// sizes that matter: a view request at the default screen (2,815 samples), the longest
// block (20,000 samples) and the smoothing of 600 s of sound at 22,050 Hz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "spectrum/csc.h"
#include "spectrum/csc_literal.h"

namespace {

constexpr int SmoothCount = 13'230'000;

std::vector<std::int16_t> Sound(int count) {
    std::vector<std::int16_t> x(static_cast<std::size_t>(count));
    std::uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        state = state * 1664525U + 1013904223U;
        const double noise = static_cast<double>(static_cast<std::int16_t>(state >> 16)) / 8;
        const double tone = 9000 * std::sin(2 * std::numbers::pi * 440.0 * k / 22050.0);
        x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::nearbyint(tone + noise));
    }
    return x;
}

// Outputs of the reference smoothing, kept for the fast run to compare with.
std::vector<std::int16_t>& ReferenceSmoothed() {
    static std::vector<std::int16_t> out;
    return out;
}

// An engine whose table pages for blocks of up to n samples are already in memory, as
// they are after the program's first request.
std::unique_ptr<CscEngine> WarmEngine(int n) {
    auto engine = std::make_unique<CscEngine>();
    engine->BuildSinCosTable(CscEngine::TableRowLength);
    engine->BuildSinCosTable(n);
    return engine;
}

// Each iteration builds a fresh table: the length alternates between n and n - 1.
void BM_BuildAndAnalyse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::int16_t> x = Sound(n);
    auto engine = WarmEngine(n);
    int iteration = 0;
    for (auto _ : state) {
        const int length = n - (iteration++ % 2);
        engine->BuildSinCosTable(length);
        engine->AnalyseBlock(x.data(), length);
        benchmark::DoNotOptimize(engine->Coefficients());
    }
}
BENCHMARK(BM_BuildAndAnalyse)
    ->Arg(2815)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The program's first request: a new engine, whose table pages are not yet in memory.
void BM_FirstBuildAndAnalyse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::int16_t> x = Sound(n);
    for (auto _ : state) {
        auto engine = std::make_unique<CscEngine>();
        engine->BuildSinCosTable(n);
        engine->AnalyseBlock(x.data(), n);
        benchmark::DoNotOptimize(engine->Coefficients());
    }
}
BENCHMARK(BM_FirstBuildAndAnalyse)
    ->Arg(2815)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same length every time: the table is reused, only the analysis runs.
void BM_AnalyseWithReusedTable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::int16_t> x = Sound(n);
    auto engine = WarmEngine(n);
    for (auto _ : state) {
        engine->BuildSinCosTable(n);
        engine->AnalyseBlock(x.data(), n);
        benchmark::DoNotOptimize(engine->Coefficients());
    }
}
BENCHMARK(BM_AnalyseWithReusedTable)
    ->Arg(2815)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LiteralBuildAndAnalyse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::int16_t> x = Sound(n);
    auto reference = std::make_unique<LiteralCsc>();
    for (auto _ : state) {
        reference->BuildSinCosTable(n);
        reference->AnalyseBlock(x.data(), n);
        benchmark::DoNotOptimize(reference->coefficients);
    }
}
BENCHMARK(BM_LiteralBuildAndAnalyse)
    ->Arg(2815)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_BuildAnalyseSynthesise(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::int16_t> x = Sound(n);
    auto engine = WarmEngine(n);
    int iteration = 0;
    for (auto _ : state) {
        const int length = n - (iteration++ % 2);
        engine->BuildSinCosTable(length);
        engine->AnalyseBlock(x.data(), length);
        engine->SynthesiseBlock();
        benchmark::DoNotOptimize(engine->SynthBuffer().data());
    }
}
BENCHMARK(BM_BuildAnalyseSynthesise)
    ->Arg(2815)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LiteralSmooth(benchmark::State& state) {
    const std::vector<std::int16_t> x = Sound(SmoothCount);
    std::vector<std::int16_t>& out = ReferenceSmoothed();
    out.assign(x.size(), 0);
    auto reference = std::make_unique<LiteralCsc>();
    for (auto _ : state) {
        reference->SmoothSamples(x.data(), out.data(), SmoothCount);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LiteralSmooth)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reports, as "mismatches", how many smoothed samples differ from the reference run's
// (when that run was not filtered out).
void BM_Smooth(benchmark::State& state) {
    const std::vector<std::int16_t> x = Sound(SmoothCount);
    std::vector<std::int16_t> out(x.size(), 0);
    auto engine = std::make_unique<CscEngine>();
    for (auto _ : state) {
        engine->SmoothSamples(x.data(), out.data(), SmoothCount);
        benchmark::DoNotOptimize(out.data());
    }
    const std::vector<std::int16_t>& expected = ReferenceSmoothed();
    if (expected.size() == out.size()) {
        long long mismatches = 0;
        for (std::size_t k = 0; k < out.size(); ++k) {
            mismatches += out[k] != expected[k];
        }
        state.counters["mismatches"] = static_cast<double>(mismatches);
    }
}
BENCHMARK(BM_Smooth)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
