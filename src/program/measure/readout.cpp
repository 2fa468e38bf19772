#include "program/measure/readout.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "measure/readout_text.h"
#include "measure/signal_measures.h"
#include "program/scope/input_calibration.h"
#include "program/scope/two_channels.h"
#include "program/scope/volt_scale.h"
#include "program/shell/program.h"

namespace {

// The volt scale of the Y-scope item chosen now, calibrated when the input is.
double ScreenVoltsPerUnit(const Program& program) {
    return ShownVoltsPerSampleUnit(program);
}

int ScreenVoltDecimals(const Program& program) {
    return VoltDecimals(program.Form.RadioGroup1.ItemIndex());
}

constexpr TColor MarkerColor = 0x00A0FF;  // orange
// The font of the time-scope label, 10 points at 96 pixels per inch.
constexpr std::int32_t LabelFontHeight = -13;

bool TriggerShown(const Program& program) {
    return program.Trigger != TriggerMode::Free && (program.Mode == OperatingMode::ScopeRunning ||
                                                    program.Mode == OperatingMode::ScopeStopped);
}

bool ReadoutShownNow(const Program& program) {
    return program.ReadoutShown && (program.Mode == OperatingMode::ScopeRunning ||
                                    program.Mode == OperatingMode::ShowingRecording ||
                                    program.Mode == OperatingMode::ScopeStopped);
}

void DrawLevelMarker(Program& program, std::int32_t left, std::int32_t centreY) {
    DrawingState& drawing = program.Drawing;
    // Where the trace draws the level: scaled as the trace is once calibrated, and
    // kept to the rows a pixel coordinate can hold (clipping does the rest).
    const double row = centreY - program.TriggerLevel * program.TraceHeight / 65536.0 *
                                     CalibratedTraceGain(program);
    const auto y = static_cast<std::int32_t>(std::lrint(std::clamp(row, -1e6, 1e6)));
    // A small arrow left of the vertical axis, its tip on the level.
    drawing.SetPenWidth(1, 1.0);
    drawing.SetDrawColor(MarkerColor);
    drawing.MoveTo(left - 10, y - 4);
    drawing.LineTo(left - 1, y);
    drawing.LineTo(left - 10, y + 4);
    drawing.LineTo(left - 10, y - 4);
}

// A small arrow above the grid, its tip pointing down at the trigger point.
void DrawTriggerPointMarker(Program& program, std::int32_t left) {
    if (program.TriggerPointPercent == 0 || program.SamplesPerPixel <= 0) return;
    DrawingState& drawing = program.Drawing;
    const std::int64_t pre = static_cast<std::int64_t>(std::max(program.ScreenSamples, 0)) *
                             program.TriggerPointPercent / 100;
    const auto x = static_cast<std::int32_t>(left + pre / program.SamplesPerPixel);
    drawing.SetPenWidth(1, 1.0);
    drawing.SetDrawColor(MarkerColor);
    drawing.MoveTo(x - 4, 1);
    drawing.LineTo(x, 8);
    drawing.LineTo(x + 4, 1);
    drawing.LineTo(x - 4, 1);
}

const char* SweepText(const Program& program) {
    switch (program.Sweep) {
        case SweepMode::Normal:
            return program.SweepWaiting ? "normal wait" : "normal";
        case SweepMode::Single:
            return program.SweepHeld ? "single held" : "single armed";
        case SweepMode::Auto:
            break;
    }
    return "auto";
}

}  // namespace

std::string TriggerStateText(const Program& program) {
    return NameTriggerSource(
        program,
        TriggerText(
            program.Trigger == TriggerMode::Falling ? EdgeDirection::Falling : EdgeDirection::Rising,
            program.TriggerLevel * ScreenVoltsPerUnit(program), ScreenVoltDecimals(program)));
}

std::string TriggerLabelText(const Program& program) {
    // Until the sweep key is used the label reads as it always has.
    if (program.Sweep == SweepMode::Auto && !program.SweepNamed) return TriggerStateText(program);
    return TriggerStateText(program) + " " + SweepText(program);
}

ScreenReading MeasureScreen(const Program& program) {
    ScreenReading reading;
    const std::span<const std::int16_t> samples(
        program.ScopeBuffer.Samples(), static_cast<std::size_t>(std::max(program.SampleCount, 0)));
    const std::optional<SignalLevels> levels = MeasureLevels(samples);
    if (levels) {
        const double volts = ScreenVoltsPerUnit(program);
        reading.Hertz = MeasureFrequency(samples, *levels, program.SampleRate);
        reading.PeakToPeakVolts = levels->PeakToPeak() * volts;
        reading.RmsVolts = levels->Rms * volts;
        reading.MeanVolts = levels->Mean * volts;
    }
    reading.Text = ReadoutText(reading.Hertz, levels, ScreenVoltsPerUnit(program),
                               ScreenVoltDecimals(program));
    return reading;
}

void DrawMeasureLayer(Program& program) {
    const bool trigger = TriggerShown(program);
    const bool readout = ReadoutShownNow(program);
    if (!trigger && !readout) return;
    DrawingState& drawing = program.Drawing;
    BMFast& bitmap = *drawing.DrawBitmap;
    const std::int32_t left = (drawing.ClipRect.Width - program.TraceWidth) / 2;
    const std::int32_t centreY = drawing.ClipRect.Height / 2;
    if (trigger) {
        DrawLevelMarker(program, left, centreY);
        DrawTriggerPointMarker(program, left);
        // Under the time-scope label, which sits at (W - 150, 10) in the same font.
        program.TriggerLabel.Set(TriggerLabelText(program), LabelFontHeight, program.BackColor);
        // The sweep makes the label longer: it moves left as far as it must to fit.
        const std::int32_t labelX =
            program.SweepNamed
                ? std::min(bitmap.Width - 150, bitmap.Width - program.TriggerLabel.Width() - 6)
                : bitmap.Width - 150;
        program.TriggerLabel.CopyTo(bitmap, labelX, 10 + program.TriggerLabel.Height());
    }
    if (readout) {
        if (program.ReadoutLine.Empty() ||
            program.LastTick - program.ReadoutTick >= ReadoutInterval) {
            // The volt labels' font: the line fits between the axis and the
            // time-scope label at the window's design size.
            program.ReadoutLine.Set(MeasureScreen(program).Text, BitmapCanvas::DefaultFontHeight,
                                    program.BackColor);
            program.ReadoutTick = program.LastTick;
        }
        program.ReadoutLine.CopyTo(bitmap, left + 6, 10);
    }
}
