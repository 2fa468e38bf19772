// The middle edits over ten minutes of sound at 22,050 Hz (13,230,000 samples), beside
// a plain copy of the same span in the same run: an edit reads and writes every
// sample once, so the copy is the floor it is measured against.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "samples/middle_edit.h"

namespace {

constexpr std::size_t SpanSamples = 13'230'000;

const std::vector<std::int16_t>& Sound() {
    static const std::vector<std::int16_t> sound = [] {
        std::vector<std::int16_t> s(SpanSamples);
        std::uint32_t state = 12345;
        for (std::size_t k = 0; k < s.size(); ++k) {
            state = state * 1664525U + 1013904223U;
            const double noise = static_cast<double>(static_cast<std::int16_t>(state >> 16)) / 8;
            const double tone =
                20000 * std::sin(2 * std::numbers::pi * 440.0 * double(k) / 22050.0);
            s[k] = static_cast<std::int16_t>(std::nearbyint(tone + noise));
        }
        return s;
    }();
    return sound;
}

void BM_MemcpySpan(benchmark::State& state) {
    const std::vector<std::int16_t>& source = Sound();
    std::vector<std::int16_t> target(source.size(), 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(std::int16_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size() * 2));
}

// Each iteration edits a fresh copy of the sound, B at the first sample and E at the
// last; restoring the copy is not timed.
void RunEdit(benchmark::State& state, MiddleEdit kind) {
    const std::vector<std::int16_t>& source = Sound();
    std::vector<std::int16_t> samples(source.size());
    const auto last = static_cast<std::int64_t>(samples.size()) - 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(samples.data(), source.data(), source.size() * sizeof(std::int16_t));
        state.ResumeTiming();
        benchmark::DoNotOptimize(EditMiddle(kind, samples, 0, last));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(samples.size() * 2));
}

void BM_PressMiddle(benchmark::State& state) {
    RunEdit(state, MiddleEdit::Press);
}
void BM_ZeroMiddle(benchmark::State& state) {
    RunEdit(state, MiddleEdit::Zero);
}

BENCHMARK(BM_MemcpySpan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeroMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
