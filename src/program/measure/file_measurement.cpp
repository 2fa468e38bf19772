#include "program/measure/file_measurement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "analysis/fft_plan_cache.h"
#include "analysis/spectrum.h"
#include "wav/mapped_sound.h"
#include "wav/wav_reader.h"

namespace {

// The reader says only that the file could not be opened; the system says why.
std::string OpenFailure(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        std::fclose(file);
        return "cannot open";
    }
    return std::string("cannot open: ") + std::strerror(errno);
}

std::string Failure(const std::filesystem::path& path, const WavReadResult& read) {
    if (read.check == WavReadCheck::CannotOpen) return OpenFailure(path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "is a directory";
    return std::string(WavReadCheckText(read.check));
}

// The pieces a sound of `count` samples is measured in, each on a thread of its
// own: one a processor, and one for a sound too short to be worth a thread.
std::size_t PiecesFor(std::size_t count) {
    constexpr std::size_t SmallestPiece = std::size_t{1} << 20;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(count / SmallestPiece, 1, std::min<std::size_t>(processors, 4));
}

// The FFT size of the distortion figures for a sound of `count` samples: the
// largest power of two up to DistortionSize that it holds, or 0 when it is
// shorter than SmallestDistortionSize.
int DistortionSizeFor(std::size_t count) {
    int size = DistortionSize;
    while (size >= SmallestDistortionSize && static_cast<std::size_t>(size) > count) size /= 2;
    return size >= SmallestDistortionSize ? size : 0;
}

// The mean power spectrum of the blocks the distortion is measured over, spread
// evenly from the start to the end of the sound, summed block by block as their
// pages come. The spectra are taken at a nominal rate: the file's is known only
// once the pass is over, and the amplitudes do not depend on it.
struct DistortionSum {
    int Size = 0;
    std::vector<std::int16_t> Block;
    Spectrum Power;
    std::size_t Blocks = 0;
    std::string Failure;
};

// The first sample of each block in a sound of `count` samples.
std::vector<std::size_t> DistortionBlockStarts(std::size_t count, int size) {
    const auto length = static_cast<std::size_t>(size);
    const std::size_t blocks = std::min(DistortionBlocks, count / length);
    const std::size_t room = count - length;
    std::vector<std::size_t> starts(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        starts[i] = blocks > 1 ? room * i / (blocks - 1) : room / 2;
    }
    return starts;
}

// Adds the power of the block held in `sum` (it reads no mapped page, so a file
// cut short cannot stop it half way).
void AddBlockPower(FftPlanCache& plans, DistortionSum& sum) {
    const Spectrum one =
        ComputeSpectrum(plans, sum.Block, 1.0, sum.Size, WindowKind::BlackmanHarris);
    if (sum.Blocks == 0) {
        sum.Power = one;
        std::fill(sum.Power.Amplitude.begin(), sum.Power.Amplitude.end(), 0.0);
    }
    for (std::size_t bin = 0; bin < one.Amplitude.size(); ++bin) {
        sum.Power.Amplitude[bin] += one.Amplitude[bin] * one.Amplitude[bin];
    }
    ++sum.Blocks;
}

// Sums the blocks' power, copying each block out of the sound first: while the
// copy reads the file's pages nothing that needs destroying is alive here.
void SumDistortionBlocks(FftPlanCache& plans, std::span<const std::int16_t> sound,
                         std::span<const std::size_t> starts, DistortionSum& sum) {
    for (const std::size_t start : starts) {
        std::copy_n(sound.begin() + static_cast<std::ptrdiff_t>(start), sum.Block.size(),
                    sum.Block.begin());
        try {
            AddBlockPower(plans, sum);
        } catch (const std::exception& error) {
            sum.Failure = error.what();
            return;
        }
    }
}

// The figures of the mean power spectrum of the blocks, at the file's rate.
std::optional<SineDistortion> MeasureDistortion(DistortionSum& sum, double rate) {
    if (sum.Blocks == 0) return std::nullopt;
    for (double& amplitude : sum.Power.Amplitude) amplitude = std::sqrt(amplitude / sum.Blocks);
    sum.Power.Rate = rate;
    return MeasureSineDistortion(sum.Power);
}

}  // namespace

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path) {
    FileMeasurementResult result;
    // The pass runs over the file's own pages: it is read from the disk once.
    // Everything it keeps lives out here (the pass holds nothing to destroy).
    SoundMeasures measures;
    DistortionSum distortion;
    std::vector<std::size_t> distortionStarts;
    FftPlanCache plans;
    bool visited = false;
    bool cut = false;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        visited = true;
        // The distortion blocks are measured beside the pieces, on a thread of their
        // own, as their pages come: most of that work is done while the pieces wait
        // for the disk. Silence drops them afterwards.
        distortion.Size = DistortionSizeFor(sound.size());
        std::vector<std::function<void()>> alongside;
        if (distortion.Size > 0) {
            distortionStarts = DistortionBlockStarts(sound.size(), distortion.Size);
            distortion.Block.resize(static_cast<std::size_t>(distortion.Size));
            alongside.emplace_back([&plans, &distortion, &distortionStarts, sound] {
                SumDistortionBlocks(plans, sound, distortionStarts, distortion);
            });
        }
        const TaskRunner run = [&alongside](std::span<const std::function<void()>> tasks) {
            std::vector<std::function<void()>> all(tasks.begin(), tasks.end());
            all.insert(all.end(), alongside.begin(), alongside.end());
            alongside.clear();
            return RunGuardedOnThreads(all);
        };
        const std::optional<SoundMeasures> measured =
            MeasureSoundInPieces(sound, PiecesFor(sound.size()), run);
        if (!measured) {
            cut = true;
            return;
        }
        measures = *measured;
    });
    if (cut || !read.Accepted()) {
        result.Failure = cut || (read.check == WavReadCheck::DataBeyondFile && visited)
                             ? "changed while it was measured"
                             : Failure(path, read);
        return result;
    }
    FileMeasurement measurement;
    measurement.Rate = read.header.nSamplesPerSec;
    measurement.Seconds = read.Seconds();
    measurement.Levels = measures.Levels;
    measurement.Hertz = measures.Hertz(measurement.Rate);
    const bool sound = measures.Levels && measures.Levels->PeakToPeak() >= SilentSwing;
    if (sound && distortion.Size > 0 && measurement.Rate > 0) {
        if (!distortion.Failure.empty()) throw std::runtime_error(distortion.Failure);
        measurement.Distortion = MeasureDistortion(distortion, measurement.Rate);
    }
    result.Measurement = measurement;
    return result;
}
