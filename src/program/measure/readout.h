// The measurement readout and the trigger's marks on the scope screen.
#pragma once

#include <optional>
#include <string>

struct Program;

// The screen's measurements in the Y-scope's volts, and the readout line.
struct ScreenReading {
    std::optional<double> Hertz;
    std::optional<double> PeakToPeakVolts;
    std::optional<double> RmsVolts;
    std::optional<double> MeanVolts;
    std::string Text;
};

// The trigger's state as the screen shows it: "trig ↑ 0.000 v".
std::string TriggerStateText(const Program& program);
// The whole trigger label: the state, then the sweep ("auto", "normal", "normal
// wait", "single armed", "single held") once the sweep key has been used.
std::string TriggerLabelText(const Program& program);

// Measures the samples on screen (ScopeBuffer) at the current sample rate.
ScreenReading MeasureScreen(const Program& program);

// The trigger's level marker and state, and the readout line, as far as they are
// switched on and the mode shows them; drawn over the frame in DrawBitmap.
void DrawMeasureLayer(Program& program);
