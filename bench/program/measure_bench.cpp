// `--measure` of long files beside `cp` of the same file in the same run: 600 s at
// 22,050 Hz (26,460,000 bytes) and at 190,000 Hz (228,000,000 bytes), the longest
// recording. The goal is at least the speed of the disk: a ratio to cp near 1 or
// below. Each iteration measures the file as the command does (MeasureWavFile: the
// levels, then the crossings, two passes over the file's pages mapped into memory,
// and the distortion figures of 8 blocks), then copies it with cp. The files go to the folder named by OSC_WAV_BENCH_DIR, else to the current
// folder, and are removed at the end.
//
// The whole command beside cat, from outside (farm-bench is on the test machines):
//   farm-bench --vs 'cat long.wav' -- build/src/app/oscilloscope --measure long.wav
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

#include "against_cp.h"
#include "program/measure/file_measurement.h"
#include "wav/wav_writer.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("OSC_WAV_BENCH_DIR");
        auto path = std::filesystem::path(chosen != nullptr ? chosen : ".") / "measure_bench_files";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// A 1 kHz tone at half of full scale with a little noise, 600 s long.
std::filesystem::path ToneFile(std::size_t bytes) {
    const auto rate = static_cast<std::uint32_t>(bytes / 1200);
    std::vector<std::uint8_t> sound(bytes);
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        const double value = 16000 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate) +
                             static_cast<double>(state >> 24) - 128;
        const auto sample =
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(value)));
        sound[2 * i] = static_cast<std::uint8_t>(sample);
        sound[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    const auto path = Folder() / ("tone_" + std::to_string(rate) + ".wav");
    if (WriteWavFile(path, rate, sound) != WavWriteStep::None) std::abort();
    return path;
}

void BM_MeasureFile(benchmark::State& state) {
    const std::filesystem::path file = ToneFile(static_cast<std::size_t>(state.range(0)));
    AgainstCp(
        state, file, Folder() / "copy.wav", [] {},
        [&] { return MeasureWavFile(file).Measurement.has_value(); });
}

BENCHMARK(BM_MeasureFile)
    ->Arg(26'460'000)
    ->Arg(228'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
