// Load of another program's long sound file through the program's load function,
// beside sox converting the same file, in the same run: 600 s of 24-bit stereo FLAC
// at 48,000 Hz (made by sox once), loaded as channel 1; sox converts it to a 16-bit
// mono WAV file (channel 1, with its default dither). The goal is at most 1.5 times
// sox's time.
//
// Each iteration times LoadWavFile, then sox; the counters give sox's mean time and
// the ratio. The files go to the folder named by OSC_WAV_BENCH_DIR, else to the
// current folder, and are removed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program/bench_program.h"
#include "program/files/wav_load.h"
#include "program/shell/program.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("OSC_WAV_BENCH_DIR");
        auto path =
            std::filesystem::path(chosen != nullptr ? chosen : ".") / "sound_file_bench_files";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Runs sox with these arguments; false when it fails.
bool Sox(std::vector<std::string> arguments) {
    std::vector<char*> argv = {const_cast<char*>("sox")};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    return waitpid(child, &status, 0) == child && status == 0;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LoadLongFlac(benchmark::State& state) {
    const std::string flac = (Folder() / "long.flac").string();
    const std::string wav = (Folder() / "by-sox.wav").string();
    if (!std::filesystem::exists(flac) &&
        !Sox({"-n", "-r", "48000", "-b", "24", "-c", "2", flac, "synth", "600", "sine", "1000",
              "pinknoise", "vol", "0.5"})) {
        state.SkipWithError("sox cannot make the FLAC file");
        return;
    }
    BenchProgram bench;
    double ours = 0;
    double sox = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.program.RecordedData.Reset();
        bench.program.RecordingCopy.Reset();
        bench.program.ShowData.Reset();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!LoadWavFile(bench.program, flac)) {
            state.SkipWithError("the load failed");
            return;
        }
        const double loaded = SecondsSince(start);
        std::filesystem::remove(wav);
        const auto soxStart = Clock::now();
        if (!Sox({flac, "-b", "16", wav, "remix", "1"})) {
            state.SkipWithError("sox cannot convert the file");
            return;
        }
        const double converted = SecondsSince(soxStart);
        state.SetIterationTime(loaded);
        ours += loaded;
        sox += converted;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sox_ms"] = 1000 * sox / n;
    state.counters["x_sox"] = ours / sox;
    state.counters["bytes"] = bench.program.RecordedBytes;
}

BENCHMARK(BM_LoadLongFlac)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
