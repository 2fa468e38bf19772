// Copying the longest recording, 600 s at 190,000 Hz (228,000,000 bytes), into a new
// sample block as a recording's stop does, beside a copy into memory that is already
// in place (the memory bandwidth floor).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "samples/sample_block.h"

namespace {

constexpr std::size_t LongRecordingBytes = 228'000'000;

const std::vector<std::uint8_t>& Recording() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(LongRecordingBytes);
        for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 7);
        return b;
    }();
    return bytes;
}

// A new block each time: allocation, first touch of every page, the copy and the release.
void BM_CopyIntoNewBlock(benchmark::State& state) {
    const std::vector<std::uint8_t>& source = Recording();
    for (auto _ : state) {
        SampleBlock copy = SampleBlock::CopyOf(source);
        if (!copy) state.SkipWithError("allocation failed");
        benchmark::DoNotOptimize(copy.Data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
}

void BM_CopyIntoPlacedMemory(benchmark::State& state) {
    const std::vector<std::uint8_t>& source = Recording();
    std::vector<std::uint8_t> target(source.size(), 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
}

BENCHMARK(BM_CopyIntoNewBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyIntoPlacedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
