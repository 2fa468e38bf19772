// The calibration of the input in volts: for each input device, by its stable
// name, the volts that one full-scale sample stands for, measured against a
// meter (calibration_run.h). The device in use decides which calibration applies,
// so a calibration follows its device when the input changes. Uncalibrated, every
// volt figure keeps the Y-scope's nominal scale.
//
// Once calibrated, the Y-scope choice is a range: the grid's labels are true
// volts, the trace is scaled to meet them, and the readout, the trigger level and
// the cursors say calibrated volts.
//
// Kept in the settings as "calibration/devices" (the stable names, one a line) and,
// for each, "calibration/device/<name>/voltsPerFullScale" and ".../description".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "measure/meter_calibration.h"
#include "measure/signal_measures.h"

struct Program;

// The calibrations that every volt figure can use: wider than any sound card and
// meter give, narrow enough that every figure made from them stays finite.
inline constexpr double SmallestVoltsPerFullScale = 1e-9;
inline constexpr double LargestVoltsPerFullScale = 1e9;

struct DeviceCalibration {
    double VoltsPerFullScale = 0.0;
    // The device's description when it was calibrated, for the user to read.
    std::string Description;
};

struct CalibrationValues {
    // By the input device's stable name.
    std::map<std::string, DeviceCalibration> Calibrations;

    // The measurement under way: a second of the live input, taken frame by frame.
    bool CalibrationMeasuring = false;
    std::string MeasuredDevice;
    std::string MeasuredDescription;
    double MeterVolts = 0.0;
    MeterReading MeterKind = MeterReading::Rms;
    LevelSums MeasuredLevels;
    std::int64_t MeasuredSamples = 0;
    std::int64_t WantedSamples = 0;
};

// The captions of the Y-scope group: plain, calibrated, and while measuring.
inline constexpr const char* YScopeCaption = "Y-scope";
inline constexpr const char* YScopeCalibratedCaption = "Y-scope cal";
inline constexpr const char* YScopeMeasuringCaption = "Y-scope measuring";

// The calibration of the input device in use; none when it has none.
const DeviceCalibration* ActiveCalibration(const Program& program);

// Volts per sample unit of every volt figure (readout, trigger level, cursors,
// exported samples): the calibrated volts when the input in use is calibrated,
// else the Y-scope's nominal scale, the same whatever the window's size.
double ShownVoltsPerSampleUnit(const Program& program);

// How much taller than TraceHeight / 65536 rows per sample unit the trace is drawn
// so that every sample lies where the grid's labels read its volts. The labels are
// TraceHeight div 20 rows apart, so uncalibrated a full-scale sample meets the top
// label: the trace spans twenty grid steps, a few rows less than TraceHeight when
// that is no multiple of 20. Once calibrated the trace is taller or lower.
double TraceGain(const Program& program);
// The same for a plot of `rows` rows with its labels rows div 20 apart (the XY
// square); 1 when it is too low for a grid step.
double TraceGainFor(const Program& program, std::int32_t rows);

// Reads the kept calibrations (a broken entry is left out, with a message on
// stderr).
void LoadCalibrations(Program& program);
// Keeps the calibration for the device, or forgets it, and writes it out at once.
void SetDeviceCalibration(Program& program, const std::string& device,
                          const DeviceCalibration& calibration);
void ForgetDeviceCalibration(Program& program, const std::string& device);

// Sets the Y-scope group's caption for the input in use: "cal" beside the label
// while calibrated, "measuring" while a calibration measures.
void RefreshCalibrationMark(Program& program);
