// Save and load of long recordings beside `cp` of the same file on the same disk, in
// the same run: 600 s at 22,050 Hz (26,460,000 bytes) and 600 s at 192,000 Hz
// (230,400,000 bytes). The goal is at most twice the time of `cp`.
//
// Each iteration times the save or load, then `cp` of a file of the same size; the
// counters give cp's mean time and the ratio, which pairing keeps meaningful while
// the machine's speed drifts. The files go to the folder named by OSC_WAV_BENCH_DIR,
// else to the current folder (run it from the build folder to measure the project's
// disk). Each save and each copy makes a new file, as saving under a new name does;
// the file to load and to copy was just written, so both read from the page cache
// as far as the system keeps it there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "against_cp.h"
#include "wav/wav_reader.h"
#include "wav/wav_writer.h"

namespace {

constexpr std::int32_t Rate = 22050;
constexpr std::int32_t Rates[] = {Rate};

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("OSC_WAV_BENCH_DIR");
        auto path = std::filesystem::path(chosen != nullptr ? chosen : ".") / "wav_bench_files";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

const std::vector<std::uint8_t>& Sound() {
    static const std::vector<std::uint8_t> sound = [] {
        std::vector<std::uint8_t> bytes(MaxWavDataBytes);
        std::uint32_t state = 1;
        for (auto& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(state >> 24);
        }
        return bytes;
    }();
    return sound;
}

std::span<const std::uint8_t> SoundOf(const benchmark::State& state) {
    return std::span(Sound()).first(static_cast<std::size_t>(state.range(0)));
}

// The file that Load reads and cp copies, written once for each size.
std::filesystem::path SourceFile(const benchmark::State& state) {
    const auto path = Folder() / ("source-" + std::to_string(state.range(0)) + ".wav");
    const auto expected = WavHeaderBytes + static_cast<std::uintmax_t>(state.range(0));
    std::error_code error;
    if (std::filesystem::file_size(path, error) != expected) {
        if (WriteWavFile(path, Rate, SoundOf(state)) != WavWriteStep::None) std::abort();
    }
    return path;
}

void BM_Save(benchmark::State& state) {
    const auto sound = SoundOf(state);
    const auto path = Folder() / "saved.wav";
    AgainstCp(
        state, SourceFile(state), Folder() / "copy.wav", [&] { std::filesystem::remove(path); },
        [&] { return WriteWavFile(path, Rate, sound) == WavWriteStep::None; });
}

void BM_Load(benchmark::State& state) {
    const auto path = SourceFile(state);
    // The sound of a load is released untimed before the next one.
    WavReadResult read;
    AgainstCp(
        state, path, Folder() / "copy.wav", [&] { read = WavReadResult{}; },
        [&] {
            read = ReadWavFile(path, Rates);
            return read.soundBytes == state.range(0);
        });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(26'460'000)->Arg(MaxWavDataBytes)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);

}  // namespace

// The files are large; none is left behind.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
