/*
 * Formats measured values as text. DecimalText does the number formatting for the other functions,
 * which choose the decimals and add labels and units, with NoValue wherever a measurement is
 * missing.
 */
#include "measure/readout_text.h"

#include <charconv>

std::string DecimalText(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // Conversion fails when the text would need more than the 64 characters, as a huge value with
    // fixed decimals can.
    if (result.ec != std::errc()) return NoValue;
    std::string written(text, result.ptr);
    // With three decimals -0.0004 is written "-0.000", which holds nothing but these characters,
    // so the sign goes; "-0.001" keeps it.
    if (written.front() == '-' && written.find_first_not_of("-0.") == std::string::npos) {
        written.erase(0, 1);
    }
    return written;
}

std::string FrequencyText(double hertz) {
    const int decimals = hertz < 100.0 ? 2 : hertz < 10000.0 ? 1 : 0;
    return DecimalText(hertz, decimals) + " Hz";
}

std::string PeriodText(double hertz) {
    return DecimalText(1000.0 / hertz, 3) + " ms";
}

std::string ReadoutText(const std::optional<double>& hertz,
                        const std::optional<SignalLevels>& levels, double voltsPerUnit,
                        int voltDecimals) {
    // Without levels the argument is ignored, so the 0.0 passed below is never shown.
    const auto volts = [&](double units) {
        return levels ? DecimalText(units * voltsPerUnit, voltDecimals) + " v"
                      : std::string(NoValue);
    };
    std::string text = "f ";
    text += hertz ? FrequencyText(*hertz) : NoValue;
    text += "  T ";
    text += hertz ? PeriodText(*hertz) : NoValue;
    text += "  p-p " + volts(levels ? levels->PeakToPeak() : 0.0);
    text += "  rms " + volts(levels ? levels->Rms : 0.0);
    text += "  mean " + volts(levels ? levels->Mean : 0.0);
    return text;
}

std::string TriggerText(EdgeDirection direction, double volts, int voltDecimals) {
    return std::string("trig ") + (direction == EdgeDirection::Rising ? "\u2191 " : "\u2193 ") +
           DecimalText(volts, voltDecimals) + " v";
}
