// Speed of the spectrogram's arithmetic at the highest rates: one column at
// 190,000 Hz (the windowed FFT, its powers and the levels of 346 pixel rows, the
// plot's height at the window's design size), and one second of sound at
// 192,000 Hz fed in 20 ms pieces as the running scope reads them, for the sizes
// and overlaps that make the most columns. A second of sound taking well under a
// second keeps the view up in real time; the "realtime" counter says how many
// times faster than real time it ran.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis/spectrogram_columns.h"
#include "analysis/spectrogram_rows.h"

namespace {

constexpr int PlotRows = 346;

std::vector<std::int16_t> Sound(int count, double rate) {
    std::vector<std::int16_t> x(static_cast<std::size_t>(count));
    std::uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        state = state * 1664525U + 1013904223U;
        const double noise = static_cast<double>(static_cast<std::int16_t>(state >> 16)) / 64;
        const double tone = 20000 * std::sin(2 * std::numbers::pi * 1000.0 * k / rate);
        x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::nearbyint(tone + noise));
    }
    return x;
}

// One column of `size` points at 190,000 Hz, to the levels of the plot's rows.
void BM_SpectrogramColumnAt190kHz(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool log = state.range(1) != 0;
    constexpr double Rate = 190000.0;
    const auto sound = Sound(size, Rate);
    ColumnTransform transform(size, WindowKind::Hann);
    const auto rows = MapRowsToBins({PlotRows, Rate, log}, size);
    std::vector<float> levels(PlotRows);
    for (auto _ : state) {
        RowLevels(transform.Compute(sound), rows, levels);
        benchmark::DoNotOptimize(levels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// One second at 192,000 Hz in 3,840-sample pieces: every column of it to row levels.
void BM_SpectrogramSecondAt192kHz(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const double overlap = static_cast<double>(state.range(1)) / 1000.0;
    constexpr double Rate = 192000.0;
    constexpr int Piece = 3840;
    const auto sound = Sound(192000, Rate);
    const auto rows = MapRowsToBins({PlotRows, Rate, false}, size);
    std::vector<float> levels(PlotRows);
    std::uint64_t columns = 0;
    for (auto _ : state) {
        SpectrogramColumns maker(size, WindowKind::Hann, HopOf(size, overlap));
        for (std::size_t at = 0; at < sound.size(); at += Piece) {
            maker.Feed(std::span(sound).subspan(at, Piece),
                       [&](std::span<const double> power) { RowLevels(power, rows, levels); });
        }
        columns = maker.ColumnsMade();
        benchmark::DoNotOptimize(levels.data());
    }
    state.counters["columns"] = static_cast<double>(columns);
    // Seconds of sound per second of work.
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SpectrogramColumnAt190kHz)
    ->ArgsProduct({{1024, 8192, 65536}, {0, 1}})
    ->ArgNames({"size", "log"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrogramSecondAt192kHz)
    ->Args({1024, 875})
    ->Args({8192, 750})
    ->Args({8192, 875})
    ->Args({65536, 875})
    ->ArgNames({"size", "overlap_permille"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
