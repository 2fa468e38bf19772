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
    // Both passes run over the file's own pages: it is read from the disk once.
    // Everything they keep lives out here (the passes hold nothing to destroy).
    LevelSums sums;
    std::optional<SignalLevels> levels;
    std::optional<FrequencyCount> count;
    bool visited = false;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        visited = true;
        sums.Add(sound);
        levels = sums.Levels();
        if (levels && levels->PeakToPeak() >= SilentSwing) {
            count.emplace(*levels);
            count->Add(sound);
        }
    });
    if (!read.Accepted()) {
        result.Failure = read.check == WavReadCheck::DataBeyondFile && visited
                             ? "changed while it was measured"
                             : Failure(path, read);
        return result;
    }
    FileMeasurement measurement;
    measurement.Rate = read.header.nSamplesPerSec;
    measurement.Seconds = read.Seconds();
    measurement.Levels = sums.Levels();
    if (count) measurement.Hertz = count->Hertz(measurement.Rate);
    result.Measurement = measurement;
    return result;
}
