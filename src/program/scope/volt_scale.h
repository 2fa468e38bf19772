// The scope screen's volt scale, chosen with the Y-scope radio group ("0.1v",
// "1v", "10v"). It changes what the volt labels, the readout and the trigger's
// level say, never the height of the trace. Plain values in, so that the trace
// and the readout both use it without knowing each other.
#pragma once

#include <cstdint>

// 1, 10 or 100 for the Y-scope items 0, 1 and 2: the volt labels' factor.
constexpr double YFactor(int yScopeItem) {
    return yScopeItem == 1 ? 10.0 : yScopeItem == 2 ? 100.0 : 1.0;
}

// Volts of one grid step: the labels five and ten steps from the centre read five
// and ten of it (0.005, 0.05 or 0.5 volts).
constexpr double VoltLabelUnit(int yScopeItem) {
    return 0.005 * YFactor(yScopeItem);
}

// Volts per sample unit on the scale of the volt labels, whose grid steps are
// TraceHeight div 20 rows apart; 0 while the trace is too low for a step.
constexpr double VoltsPerSampleUnit(std::int32_t traceHeight, int yScopeItem) {
    const std::int32_t step = traceHeight / 20;
    if (step <= 0) return 0.0;
    return traceHeight / 65536.0 / step * VoltLabelUnit(yScopeItem);
}

// Volts per sample unit of the scale itself, whatever the trace's height: the
// trace's full height (65536 units) is twenty grid steps, so 0.1, 1 or 10 volts.
// The screen's scale equals it whenever the trace height is a multiple of 20.
constexpr double NominalVoltsPerSampleUnit(int yScopeItem) {
    return 20.0 * VoltLabelUnit(yScopeItem) / 65536.0;
}

// Decimals of a volt value: four on the 0.1 v scale, three on 1 v, two on 10 v.
constexpr int VoltDecimals(int yScopeItem) {
    const double factor = YFactor(yScopeItem);
    return factor >= 100.0 ? 2 : factor >= 10.0 ? 3 : 4;
}
