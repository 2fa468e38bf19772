/*
 * Turns a voltage typed from a meter and the measured levels of a sine into volts per full-scale
 * sample. The voltage is brought to RMS and divided by the input's own RMS about its mean; a
 * refusal leaves the volts empty.
 */
#include "measure/meter_calibration.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

std::optional<double> ParseMeterVolts(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    std::string number = text.substr(first, last - first + 1);
    // from_chars takes only a point. "1,234.5" becomes "1.234.5", where parsing stops at the
    // second point, so it is turned down.
    for (char& c : number) {
        if (c == ',') c = '.';
    }
    double value = 0.0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    // from_chars also accepts "inf" and "nan".
    if (!std::isfinite(value) || value <= 0.0) return std::nullopt;
    return value;
}

double SineRmsVolts(double meterVolts, MeterReading reading) {
    return reading == MeterReading::Rms ? meterVolts : meterVolts / (2.0 * std::numbers::sqrt2);
}

MeterCalibration CalibrateToMeter(const SignalLevels& levels, double meterVolts,
                                  MeterReading reading) {
    MeterCalibration result;
    if (levels.Max >= std::numeric_limits<std::int16_t>::max() ||
        levels.Min <= std::numeric_limits<std::int16_t>::min()) {
        result.Refusal = CalibrationRefusal::Clipping;
        return result;
    }
    // RMS 5 with mean 3 leaves 25 - 9 = 16, so 4 units. Zero or less would spoil the division
    // below.
    const double acSquare = levels.Rms * levels.Rms - levels.Mean * levels.Mean;
    if (levels.PeakToPeak() < SilentSwing || acSquare <= 0.0) {
        result.Refusal = CalibrationRefusal::Silence;
        return result;
    }
    const double rmsUnits = std::sqrt(acSquare);
    result.VoltsPerFullScale = SineRmsVolts(meterVolts, reading) * FullScaleUnits / rmsUnits;
    return result;
}
