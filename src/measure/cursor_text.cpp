/*
 * Writes the cursors' values as text, with the numbers themselves formatted by DecimalText and
 * FrequencyText.
 */
#include "measure/cursor_text.h"

#include <cmath>

#include "measure/readout_text.h"

std::string CursorTimeValueText(double seconds) {
    // The unit is chosen before rounding, so 0.9999996 s comes out as "1000.000 ms". The size
    // alone decides, and a negative difference keeps its sign.
    if (std::abs(seconds) < 1.0) return DecimalText(seconds * 1000.0, 3) + " ms";
    return DecimalText(seconds, 4) + " s";
}

std::string CursorTimeText(double t1, double t2) {
    const double delta = t2 - t1;
    // Times a nanosecond apart are the same place on any screen.
    const std::string hertz = std::abs(delta) < 1e-9 ? NoValue : FrequencyText(1.0 / std::abs(delta));
    return "t1 " + CursorTimeValueText(t1) + "  t2 " + CursorTimeValueText(t2) + "  \u0394t " +
           CursorTimeValueText(delta) + "  1/\u0394t " + hertz;
}

std::string CursorLevelText(double v1, double v2, int voltDecimals) {
    return "V1 " + DecimalText(v1, voltDecimals) + " v  V2 " + DecimalText(v2, voltDecimals) +
           " v  \u0394V " + DecimalText(v2 - v1, voltDecimals) + " v";
}
