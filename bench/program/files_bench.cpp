// Save and Load of long recordings through the program's handlers, beside `cp` of
// the same file on the same disk, in the same run: 600 s at 22,050 Hz (26,460,000
// bytes) and 600 s at 190,000 Hz (228,000,000 bytes). The goal is at most twice
// the time of `cp`. Save is WriteRecordingWav of the recording; Load is LoadWavFile,
// which also makes the loaded block the recording, its copy and the view, moves the
// rate and prepares playback.
//
// Each iteration times the handler, then `cp` of the file; the counters give cp's
// mean time and the ratio. The files go to the folder named by OSC_WAV_BENCH_DIR,
// else to the current folder, and are removed at the end.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "against_cp.h"
#include "audio/virtual/virtual_sound_system.h"
#include "program/bench_program.h"
#include "program/files/wav_load.h"
#include "program/files/wav_save.h"
#include "program/shell/form_controls.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("OSC_WAV_BENCH_DIR");
        auto path = std::filesystem::path(chosen != nullptr ? chosen : ".") / "files_bench_files";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// A recording of `bytes` bytes of noise at the rate that gives 600 s.
void GiveRecording(Program& program, std::size_t bytes) {
    std::vector<std::uint8_t> noise(bytes);
    std::uint32_t state = 1;
    for (auto& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const auto rate = static_cast<std::int32_t>(bytes / 1200);
    program.SampleRate = rate;
    program.RecordedData = SampleBlock::CopyOf(noise);
    program.RecordedBytes = static_cast<std::uint32_t>(bytes);
    program.RecordedSeconds = 600.0;
    SetUpPlaybackFormat(program.Audio, rate, 600.0, program.Audio.LastResult);
}

void BM_SaveRecording(benchmark::State& state) {
    BenchProgram bench;
    GiveRecording(bench.program, static_cast<std::size_t>(state.range(0)));
    const std::string name = (Folder() / "saved.wav").string();
    AgainstCp(
        state, name, Folder() / "copy.wav", [&] { std::filesystem::remove(name); },
        [&] { return WriteRecordingWav(bench.program, name); });
}

void BM_LoadRecording(benchmark::State& state) {
    BenchProgram bench;
    const std::string name = (Folder() / "loaded.wav").string();
    {
        BenchProgram writer;
        GiveRecording(writer.program, static_cast<std::size_t>(state.range(0)));
        if (!WriteRecordingWav(writer.program, name)) std::abort();
    }
    // The previous load's blocks are let go of untimed.
    AgainstCp(
        state, name, Folder() / "copy.wav",
        [&] {
            bench.program.RecordedData.Reset();
            bench.program.RecordingCopy.Reset();
            bench.program.ShowData.Reset();
        },
        [&] { return LoadWavFile(bench.program, name); });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(26'460'000)->Arg(228'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_SaveRecording)->Apply(Sizes);
BENCHMARK(BM_LoadRecording)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
