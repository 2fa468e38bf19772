#include "program/measure/file_measurement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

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

}  // namespace

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path) {
    FileMeasurementResult result;
    LevelSums sums;
    const WavReadResult levelsRead =
        ReadWavFileInBlocks(path, [&](std::span<const std::int16_t> block) { sums.Add(block); });
    if (!levelsRead.Accepted()) {
        result.Failure = Failure(path, levelsRead);
        return result;
    }
    FileMeasurement measurement;
    measurement.Rate = levelsRead.header.nSamplesPerSec;
    measurement.Seconds = levelsRead.Seconds();
    measurement.Levels = sums.Levels();
    if (measurement.Levels && measurement.Levels->PeakToPeak() >= SilentSwing) {
        FrequencyCount count(*measurement.Levels);
        const WavReadResult crossingsRead = ReadWavFileInBlocks(
            path, [&](std::span<const std::int16_t> block) { count.Add(block); });
        // The file must still be the one whose levels were taken.
        if (!crossingsRead.Accepted() || crossingsRead.header != levelsRead.header) {
            result.Failure = crossingsRead.Accepted() ? "changed while it was measured"
                                                      : Failure(path, crossingsRead);
            return result;
        }
        measurement.Hertz = count.Hertz(measurement.Rate);
    }
    result.Measurement = measurement;
    return result;
}
