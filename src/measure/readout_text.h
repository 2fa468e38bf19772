// The texts the scope writes for its measurements and its trigger.
#pragma once

#include <optional>
#include <string>

#include "measure/crossings.h"
#include "measure/signal_measures.h"

// Stands where a value cannot be measured.
inline constexpr const char* NoValue = "\u2014";

// A value with a fixed number of decimals and a point in any locale; a value
// that rounds to zero is written without a minus sign.
std::string DecimalText(double value, int decimals);

// "440.0 Hz": two decimals below 100 Hz, one below 10 kHz, none above.
std::string FrequencyText(double hertz);
// The period of that frequency in milliseconds with three decimals: "2.273 ms".
std::string PeriodText(double hertz);

// The readout line: frequency, period, peak to peak, RMS and mean, the levels in
// volts (voltsPerUnit volts per sample unit, written with voltDecimals decimals).
std::string ReadoutText(const std::optional<double>& hertz,
                        const std::optional<SignalLevels>& levels, double voltsPerUnit,
                        int voltDecimals);

// The trigger's state: "trig ↑ 0.000 v" (rising) or "trig ↓ 0.000 v" (falling).
std::string TriggerText(EdgeDirection direction, double volts, int voltDecimals);
