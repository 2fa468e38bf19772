// Calibrating an input against a meter: a known sine is applied, its voltage is
// read on a meter (RMS or peak to peak), and the levels the input measured over the
// same time give the volts that one full-scale sample (32768 units) stands for.
#pragma once

#include <optional>
#include <string>

#include "measure/signal_measures.h"

enum class MeterReading { Rms, PeakToPeak };

// Why a measurement cannot calibrate the input.
enum class CalibrationRefusal {
    None,
    Silence,   // too small a swing to measure
    Clipping,  // samples at full scale: the true level is unknown
};

// The sample unit magnitude of one full-scale sample.
constexpr double FullScaleUnits = 32768.0;

// The typed meter voltage: a positive finite number with a point or a comma as the
// decimal separator, blanks around it allowed; nothing for any other text.
std::optional<double> ParseMeterVolts(const std::string& text);

// The RMS of a sine of this meter reading in volts.
double SineRmsVolts(double meterVolts, MeterReading reading);

struct MeterCalibration {
    CalibrationRefusal Refusal = CalibrationRefusal::None;
    // Volts per full-scale sample; set only when not refused.
    std::optional<double> VoltsPerFullScale;
};

// The calibration from the levels of the measured input and the meter's reading:
// the input's RMS about its mean (a meter on AC reads no offset) stands for the
// sine's RMS volts. Refused for a swing below SilentSwing or a sample at either end
// of the 16-bit range.
MeterCalibration CalibrateToMeter(const SignalLevels& levels, double meterVolts,
                                  MeterReading reading);
