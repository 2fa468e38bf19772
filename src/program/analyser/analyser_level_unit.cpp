/*
 * Turns the input's active calibration into the unit and offset of the analyser's levels, zero
 * volts standing for an input without one.
 */
#include "program/analyser/analyser_level_unit.h"

#include <cmath>
#include <numbers>

#include "program/scope/input_calibration.h"
#include "program/shell/program.h"

double AnalyserVoltsPerFullScale(const Program& program) {
    const DeviceCalibration* calibration = ActiveCalibration(program);
    return calibration != nullptr ? calibration->VoltsPerFullScale : 0.0;
}

LevelUnit AnalyserLevelUnit(const Program& program) {
    const double volts = AnalyserVoltsPerFullScale(program);
    // The negated test turns away NaN as well.
    if (!(volts > 0.0) || !std::isfinite(volts)) return {"dBFS", 0.0};
    return {"dBV", 20.0 * std::log10(volts / std::numbers::sqrt2)};
}
