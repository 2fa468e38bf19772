#include "program/measure/readout.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "measure/readout_text.h"
#include "measure/signal_measures.h"
#include "program/scope/channel_colors.h"
#include "program/scope/channel_positions.h"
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
// With two channels each channel's line is written in its trace's colour.
constexpr TColor PairTextColor = 0xFFFFFF;
// The font of the time-scope label, 10 points at 96 pixels per inch.
constexpr std::int32_t LabelFontHeight = -13;

bool TriggerShown(const Program& program) {
    return program.Trigger != TriggerMode::Free && (program.Mode == OperatingMode::ScopeRunning ||
                                                    program.Mode == OperatingMode::ScopeStopped);
}

void DrawLevelMarker(Program& program, std::int32_t left, std::int32_t centreY) {
    DrawingState& drawing = program.Drawing;
    // Where the trace draws the level: scaled as the trace is, and
    // kept to the rows a pixel coordinate can hold (clipping does the rest).
    const double row =
        centreY - program.TriggerLevel * program.TraceHeight / 65536.0 * TraceGain(program);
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

std::span<const std::int16_t> Channel1Samples(const Program& program) {
    return {program.ScopeBuffer.Samples(),
            static_cast<std::size_t>(std::max(program.SampleCount, 0))};
}

// Channel 2's samples beside channel 1's; none when its buffer cannot hold them.
std::span<const std::int16_t> Channel2Samples(const Program& program) {
    const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
    if (program.ScopeBuffer2.ByteSize() / 2 < count) return {};
    return {program.ScopeBuffer2.Samples(), count};
}

// The samples' figures in the Y-scope's volts (channel 2 scaled as channel 1).
ScreenReading ReadingOf(const Program& program, std::span<const std::int16_t> samples,
                        const std::optional<SignalLevels>& levels) {
    ScreenReading reading;
    if (levels) {
        const double volts = ScreenVoltsPerUnit(program);
        reading.Hertz = MeasureFrequency(samples, *levels, program.SampleRate);
        reading.PeakToPeakVolts = levels->PeakToPeak() * volts;
        reading.RmsVolts = levels->Rms * volts;
        reading.MeanVolts = levels->Mean * volts;
    }
    return reading;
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

// The readout's strips rendered afresh when they are due: every ReadoutInterval, or
// at once when the number of lines changes. One channel: its line as it always
// was, white. Two: each channel's line in its colour, then the pair's; the channel
// lines leave out the period, so all three stay left of the time-scope and trigger
// labels at the window's design size.
void RenderReadout(Program& program) {
    const bool two = ReadoutHasTwoChannels(program);
    if (!program.ReadoutLine.Empty() && two == program.ReadoutTwoChannels &&
        program.LastTick - program.ReadoutTick < ReadoutInterval)
        return;
    const std::vector<std::string> lines = ReadoutLines(program);
    // The volt labels' font: the line fits between the axis and the time-scope
    // label at the window's design size.
    const std::int32_t font = BitmapCanvas::DefaultFontHeight;
    if (two) {
        program.ReadoutLine.Set(lines[0], font, program.BackColor, Channel1Color);
        program.ReadoutLine2.Set(lines[1], font, program.BackColor, Channel2Color);
        program.ReadoutPairLine.Set(lines[2], font, program.BackColor, PairTextColor);
    } else {
        program.ReadoutLine.Set(lines[0], font, program.BackColor);
    }
    program.ReadoutTwoChannels = two;
    program.ReadoutTick = program.LastTick;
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
    const std::span<const std::int16_t> samples = Channel1Samples(program);
    const std::optional<SignalLevels> levels = MeasureLevels(samples);
    ScreenReading reading = ReadingOf(program, samples, levels);
    reading.Text = ReadoutText(reading.Hertz, levels, ScreenVoltsPerUnit(program),
                               ScreenVoltDecimals(program));
    return reading;
}

ChannelsReading MeasureChannels(const Program& program) {
    ChannelsReading reading;
    const std::span<const std::int16_t> samples1 = Channel1Samples(program);
    const std::span<const std::int16_t> samples2 = Channel2Samples(program);
    const std::optional<SignalLevels> levels1 = MeasureLevels(samples1);
    const std::optional<SignalLevels> levels2 = MeasureLevels(samples2);
    reading.Channel1 = ReadingOf(program, samples1, levels1);
    reading.Channel2 = ReadingOf(program, samples2, levels2);
    const double volts = ScreenVoltsPerUnit(program);
    const int decimals = ScreenVoltDecimals(program);
    reading.Channel1.Text =
        ChannelReadoutText("CH1", reading.Channel1.Hertz, levels1, volts, decimals);
    reading.Channel2.Text =
        ChannelReadoutText("CH2", reading.Channel2.Hertz, levels2, volts, decimals);
    // Channel 2's samples missing (none kept) give no figure, as silence does.
    if (samples2.size() == samples1.size()) {
        reading.Pair =
            MeasureChannelPair(samples1, samples2, reading.Channel1.Hertz, program.SampleRate);
    }
    reading.PairText = PairReadoutText(reading.Pair);
    return reading;
}

bool ReadoutHasTwoChannels(const Program& program) {
    return program.Channel2Active && (program.Mode == OperatingMode::ScopeRunning ||
                                      program.Mode == OperatingMode::ScopeStopped);
}

std::vector<std::string> ReadoutLines(const Program& program) {
    if (!ReadoutHasTwoChannels(program)) return {MeasureScreen(program).Text};
    ChannelsReading reading = MeasureChannels(program);
    return {std::move(reading.Channel1.Text), std::move(reading.Channel2.Text),
            std::move(reading.PairText)};
}

std::int32_t ReadoutRows(const Program& program) {
    return ReadoutHasTwoChannels(program) ? 3 : 1;
}

bool ReadoutShownNow(const Program& program) {
    return program.ReadoutShown && (program.Mode == OperatingMode::ScopeRunning ||
                                    program.Mode == OperatingMode::ShowingRecording ||
                                    program.Mode == OperatingMode::ScopeStopped);
}

std::int32_t ReadoutWidth(Program& program) {
    RenderReadout(program);
    std::int32_t width = program.ReadoutLine.Width();
    if (program.ReadoutTwoChannels) {
        width = std::max({width, program.ReadoutLine2.Width(), program.ReadoutPairLine.Width()});
    }
    return width;
}

void DrawReadoutAt(Program& program, BMFast& bitmap, std::int32_t x, std::int32_t y) {
    RenderReadout(program);
    program.ReadoutLine.CopyTo(bitmap, x, y);
    if (program.ReadoutTwoChannels) {
        program.ReadoutLine2.CopyTo(bitmap, x, y + ReadoutRowHeight);
        program.ReadoutPairLine.CopyTo(bitmap, x, y + 2 * ReadoutRowHeight);
    }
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
        // The level's arrow moves with the trigger channel's trace.
        DrawLevelMarker(program, left,
                        centreY - ChannelRowOffset(program, program.TriggerChannel));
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
    // At the grid's top left.
    if (readout) DrawReadoutAt(program, bitmap, left + 6, 10);
}
