// `--measure` of files beside `cp` of the same file in the same run: 600 s at
// 22,050 Hz (26,460,000 bytes) and at 190,000 Hz (228,000,000 bytes), the longest
// recording, and 10 s at 190,000 Hz (3,800,000 bytes). The goal is at least the
// speed of the disk: a ratio to cp near 1 or below. (For the short file, cp's time
// holds the start of a process and ours does not: the whole command beside cat,
// below, is the fair comparison there.) Each iteration measures the file as the command does (MeasureWavFile: the
// file's pages mapped into memory, up to 64 pieces taken in the file's order by a
// thread a processor, each piece's crossings counted again with the final
// thresholds from the samples its pass kept, the pages brought in ahead of the
// passes by a thread of their own and each piece's pages let go after its pass, and
// the distortion figures of 8 blocks), then
// copies it with cp. The files
// go to the folder named by OSC_WAV_BENCH_DIR, else to the current folder, and are
// removed at the end. BM_MeasureSound times the pass over the sound alone, already
// in memory, in one piece and in two.
//
// BM_ChannelPair: the two-channel readout's phase and gain on a 1920-column screen
// at 1 and 10 samples per pixel (a 1 kHz tone at 48 kHz on both channels), and
// BM_ChannelReadout the readout's every figure for both channels: what measuring
// costs a frame when the readout is measured again (four times a second).
//
// The whole command beside cat, from outside, warm and with the file's pages
// dropped first (GNU dd's iflag=nocache with count=0 drops a file's cached pages),
// taken in turns so that the ratio holds while the machine's speed drifts:
//   dd if=long.wav iflag=nocache count=0 status=none
//   /usr/bin/time -f %e build/src/app/oscilloscope --measure long.wav
//   dd if=long.wav iflag=nocache count=0 status=none
//   /usr/bin/time -f %e cat long.wav > /dev/null
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include "against_cp.h"
#include "measure/channel_pair.h"
#include "measure/signal_measures.h"
#include "program/measure/file_measurement.h"
#include "wav/mapped_sound.h"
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

// A 1 kHz tone at half of full scale with a little noise, of `bytes` bytes of
// sound lasting `seconds`.
std::filesystem::path ToneFile(std::size_t bytes, std::size_t seconds) {
    const auto rate = static_cast<std::uint32_t>(bytes / (2 * seconds));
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
    const auto path =
        Folder() / ("tone_" + std::to_string(rate) + "_" + std::to_string(seconds) + ".wav");
    if (WriteWavFile(path, rate, sound) != WavWriteStep::None) std::abort();
    return path;
}

void BM_MeasureFile(benchmark::State& state) {
    const std::filesystem::path file = ToneFile(static_cast<std::size_t>(state.range(0)),
                                                static_cast<std::size_t>(state.range(1)));
    AgainstCp(
        state, file, Folder() / "copy.wav", [] {},
        [&] { return MeasureWavFile(file).Measurement.has_value(); });
}

BENCHMARK(BM_MeasureFile)
    ->ArgNames({"bytes", "seconds"})
    ->Args({26'460'000, 600})
    ->Args({228'000'000, 600})
    ->Args({3'800'000, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The two channels of a screen of `count` samples: 1 kHz at 48 kHz with a little
// noise, channel 2 at half channel 1's amplitude and 60 degrees ahead.
struct TwoChannels {
    std::vector<std::int16_t> Channel1;
    std::vector<std::int16_t> Channel2;
};
TwoChannels Screen(std::size_t count) {
    TwoChannels screen{std::vector<std::int16_t>(count), std::vector<std::int16_t>(count)};
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double angle = 2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0;
        const double noise = static_cast<double>(state >> 28) - 8;
        screen.Channel1[i] =
            static_cast<std::int16_t>(std::lrint(16000 * std::sin(angle) + noise));
        screen.Channel2[i] = static_cast<std::int16_t>(
            std::lrint(8000 * std::sin(angle + std::numbers::pi / 3) - noise));
    }
    return screen;
}

void BM_ChannelPair(benchmark::State& state) {
    const TwoChannels screen = Screen(1920 * static_cast<std::size_t>(state.range(0)));
    const auto levels = MeasureLevels(screen.Channel1);
    const auto hertz = MeasureFrequency(screen.Channel1, *levels, 48000.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MeasureChannelPair(screen.Channel1, screen.Channel2, hertz, 48000.0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1920);
}

void BM_ChannelReadout(benchmark::State& state) {
    const TwoChannels screen = Screen(1920 * static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto levels1 = MeasureLevels(screen.Channel1);
        const auto levels2 = MeasureLevels(screen.Channel2);
        const auto hertz1 = MeasureFrequency(screen.Channel1, *levels1, 48000.0);
        benchmark::DoNotOptimize(MeasureFrequency(screen.Channel2, *levels2, 48000.0));
        benchmark::DoNotOptimize(
            MeasureChannelPair(screen.Channel1, screen.Channel2, hertz1, 48000.0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1920);
}

BENCHMARK(BM_ChannelPair)
    ->ArgName("samples_per_pixel")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChannelReadout)
    ->ArgName("samples_per_pixel")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);
bool OneAfterAnother(std::span<const std::function<void()>> tasks) {
    for (const std::function<void()>& task : tasks) task();
    return true;
}

// The levels and crossings of 600 s at 190,000 Hz in memory, in state.range(0)
// pieces on as many threads; for a steady tone in noise whose extremes keep growing
// a little, so each piece is scanned twice.
void BM_MeasureSound(benchmark::State& state) {
    static const std::vector<std::int16_t> sound = [] {
        std::vector<std::int16_t> samples(114'000'000);
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double growth = 200.0 * static_cast<double>(i) / samples.size();
            samples[i] = static_cast<std::int16_t>(std::lrint(
                16000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 190000.0) +
                (static_cast<double>(noise >> 24) - 128) * (1.0 + growth / 128)));
        }
        return samples;
    }();
    const auto pieces = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        const auto measures =
            MeasureSoundInPieces(sound, pieces, pieces > 1 ? RunGuardedOnThreads : OneAfterAnother);
        benchmark::DoNotOptimize(measures);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sound.size() * 2));
}

BENCHMARK(BM_MeasureSound)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
