// What the readout measures, taken over the whole of a WAV file: two passes (the
// levels first, then the crossings of their middle) over the file's pages mapped
// into memory, so the file is read from the disk once and copied nowhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "measure/signal_measures.h"

struct FileMeasurement {
    std::uint32_t Rate = 0;
    double Seconds = 0.0;
    std::optional<double> Hertz;
    // None for a file without sound.
    std::optional<SignalLevels> Levels;
};

// The measurement, or why the file cannot be measured ("cannot open: No such file
// or directory", "not mono", ...).
struct FileMeasurementResult {
    std::optional<FileMeasurement> Measurement;
    std::string Failure;
};

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path);
