// What the readout measures, taken over the whole of a WAV file: one pass
// (MeasureSoundInPieces, a piece a processor) over the file's pages mapped into
// memory, so the file is read from the disk once and copied nowhere, with the
// distortion and noise figures of a sine from blocks spread over the file
// (distortion_blocks.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "analysis/sine_distortion.h"
#include "measure/sound_measures.h"
#include "program/measure/distortion_blocks.h"
#include "samples/placed_thread.h"

struct FileMeasurement {
    std::uint32_t Rate = 0;
    double Seconds = 0.0;
    std::optional<double> Hertz;
    // None for a file without sound.
    std::optional<SignalLevels> Levels;
    // None for silence, a file shorter than SmallestDistortionSize samples, or a
    // sound without a fundamental in the band.
    std::optional<SineDistortion> Distortion;
};

// The measurement, or why the file cannot be measured ("cannot open: No such file
// or directory", "not mono", ...).
struct FileMeasurementResult {
    std::optional<FileMeasurement> Measurement;
    std::string Failure;
};

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path);

// Has the system start reading the file from the disk for a MeasureWavFile to
// come (as much of it as a measurement holds at once), so the disk works on the
// next file while this one is measured. Returns at once.
void ReadAheadForMeasurement(const std::filesystem::path& path);

// Makes ready, on a thread of its own, the plan and the window that the spectra of
// the file will need, judged by its size on the disk, while the file is opened and
// read. Not started (an empty thread) for a file too short for them, or one whose
// size cannot be had; the thread is joined when the returned object goes.
PlacedThread PrepareSpectraFor(const std::filesystem::path& path);
