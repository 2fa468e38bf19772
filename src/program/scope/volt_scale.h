// The scope screen's volt scale, chosen with the Y-scope radio group ("0.1v",
// "1v", "10v"). It changes what the volt labels, the readout and the trigger's
// level say, never the height of the trace. Plain values in, so that the trace
// and the readout both use it without knowing each other.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "support/fixed_text.h"

// 1, 10 or 100 for the Y-scope items 0, 1 and 2: the volt labels' factor.
constexpr double YFactor(int yScopeItem) {
    return yScopeItem == 1 ? 10.0 : yScopeItem == 2 ? 100.0 : 1.0;
}

// Volts of one grid step: the labels five and ten steps from the centre read five
// and ten of it (0.005, 0.05 or 0.5 volts).
constexpr double VoltLabelUnit(int yScopeItem) {
    return 0.005 * YFactor(yScopeItem);
}

// Volts per sample unit that the volt labels, TraceHeight div 20 rows apart, read
// on a trace drawn TraceHeight / 65536 rows per unit; 0 while the trace is too low
// for a step. The trace is drawn taller or lower by their ratio to the volts of
// the figures (TraceGain), so that the labels read what the readout says.
constexpr double VoltsPerSampleUnit(std::int32_t traceHeight, int yScopeItem) {
    const std::int32_t step = traceHeight / 20;
    if (step <= 0) return 0.0;
    return traceHeight / 65536.0 / step * VoltLabelUnit(yScopeItem);
}

// Volts per sample unit of the scale itself, whatever the trace's height: the full
// range (65536 units) is twenty grid steps, so 0.1, 1 or 10 volts.
constexpr double NominalVoltsPerSampleUnit(int yScopeItem) {
    return 20.0 * VoltLabelUnit(yScopeItem) / 65536.0;
}

// Decimals of a volt value: four on the 0.1 v scale, three on 1 v, two on 10 v.
constexpr int VoltDecimals(int yScopeItem) {
    const double factor = YFactor(yScopeItem);
    return factor >= 100.0 ? 2 : factor >= 10.0 ? 3 : 4;
}

// A grid label's text: two decimals, or three where two would round the value
// (0.025 on the 0.1 v scale would read 0.03). A label of three decimals leaves out
// its leading zero (".025", "-.025"): it then takes the room of "0.05" and
// "-0.05", left of the trace.
inline std::string VoltLabelText(double volts) {
    const double hundredths = volts * 100.0;
    if (std::fabs(hundredths - std::round(hundredths)) < 1e-6) return FixedText(volts, 2);
    std::string text = FixedText(volts, 3);
    const std::size_t zero = text.starts_with('-') ? 1 : 0;
    if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
    return text;
}
