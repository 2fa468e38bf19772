#include "program/measure/file_measurement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <span>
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

// Copies the blocks the distortion is measured over, spread evenly from the
// start to the end of the sound, one after another into `blocks`.
void KeepDistortionBlocks(std::span<const std::int16_t> sound, int size,
                          std::vector<std::int16_t>& blocks) {
    const auto length = static_cast<std::size_t>(size);
    const std::size_t count = std::min(DistortionBlocks, sound.size() / length);
    blocks.resize(count * length);
    const std::size_t room = sound.size() - length;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = count > 1 ? room * i / (count - 1) : room / 2;
        std::copy_n(sound.begin() + static_cast<std::ptrdiff_t>(start), length,
                    blocks.begin() + static_cast<std::ptrdiff_t>(i * length));
    }
}

// The figures of the mean power spectrum of the blocks.
std::optional<SineDistortion> MeasureDistortion(FftPlanCache& plans,
                                                std::span<const std::int16_t> blocks, int size,
                                                double rate) {
    Spectrum mean;
    const auto length = static_cast<std::size_t>(size);
    const std::size_t count = blocks.size() / length;
    for (std::size_t i = 0; i < count; ++i) {
        Spectrum one = ComputeSpectrum(plans, blocks.subspan(i * length, length), rate, size,
                                       WindowKind::BlackmanHarris);
        if (i == 0) {
            mean = one;
            std::fill(mean.Amplitude.begin(), mean.Amplitude.end(), 0.0);
        }
        for (std::size_t bin = 0; bin < one.Amplitude.size(); ++bin) {
            mean.Amplitude[bin] += one.Amplitude[bin] * one.Amplitude[bin];
        }
    }
    if (count == 0) return std::nullopt;
    for (double& amplitude : mean.Amplitude) amplitude = std::sqrt(amplitude / count);
    return MeasureSineDistortion(mean);
}

}  // namespace

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path) {
    FileMeasurementResult result;
    // The pass runs over the file's own pages: it is read from the disk once.
    // Everything it keeps lives out here (the pass holds nothing to destroy).
    SoundMeasures measures;
    std::vector<std::int16_t> distortionBlocks;
    int distortionSize = 0;
    FftPlanCache plans;
    bool visited = false;
    bool cut = false;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        visited = true;
        // The window and the plan of the distortion figures are made beside the
        // first pieces, on a thread of their own: the window alone is a quarter
        // million cosines.
        const int size = DistortionSizeFor(sound.size());
        std::vector<std::function<void()>> alongside;
        if (size > 0) {
            alongside.emplace_back([&plans, size] {
                try {
                    plans.WindowOf(WindowKind::BlackmanHarris, size);
                    plans.Plan(size);
                } catch (const std::exception&) {
                    // Not made here: the distortion figures make them, or fail with
                    // the reason, on this thread later.
                }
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
        if (measures.Levels && measures.Levels->PeakToPeak() >= SilentSwing) {
            distortionSize = size;
            if (distortionSize > 0) KeepDistortionBlocks(sound, distortionSize, distortionBlocks);
        }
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
    if (distortionSize > 0 && measurement.Rate > 0) {
        measurement.Distortion =
            MeasureDistortion(plans, distortionBlocks, distortionSize, measurement.Rate);
    }
    result.Measurement = measurement;
    return result;
}
