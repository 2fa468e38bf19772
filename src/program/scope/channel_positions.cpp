#include "program/scope/channel_colors.h"
#include "program/scope/channel_positions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "program/shell/program.h"

namespace {

// A marker is a triangle pointing left at its channel's zero line: its tip lies
// TipInset pixels right of the grid's end, channel 2's beside channel 1's so both
// stay visible (and grabbable) when the traces lie over each other.
constexpr std::int32_t MarkerHalfHeight = 4;
constexpr std::int32_t MarkerLength = 6;
constexpr std::int32_t MarkerSpacing = 13;

double& PositionOf(Program& program, std::int32_t channel) {
    return channel == 2 ? program.Channel2Position : program.Channel1Position;
}

double PositionOf(const Program& program, std::int32_t channel) {
    return channel == 2 ? program.Channel2Position : program.Channel1Position;
}

std::int32_t CentreRow(const Program& program) {
    return program.Drawing.ClipRect.Height / 2;
}

// The column of channel 1's or 2's marker tip: just right of the grid's lines.
std::int32_t MarkerTip(const Program& program, std::int32_t channel) {
    return program.Drawing.ClipRect.Width - 29 + (channel - 1) * MarkerSpacing;
}

void DrawMarker(Program& program, std::int32_t channel, TColor colour) {
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    const std::int32_t row = CentreRow(program) - ChannelRowOffset(program, channel);
    const std::int32_t tip = MarkerTip(program, channel);
    for (std::int32_t dy = -MarkerHalfHeight; dy <= MarkerHalfHeight; ++dy) {
        bitmap.HorzLine(tip + std::abs(dy) * MarkerLength / MarkerHalfHeight / 2,
                        tip + MarkerLength, row + dy, colour);
    }
    BitmapCanvas* canvas = bitmap.Canvas.get();
    if (canvas == nullptr) return;
    // Texts drawn later in the frame (the status line) take the canvas as it was.
    const std::int32_t fontHeight = canvas->FontHeight();
    const TColor fontColour = canvas->FontColor();
    const BrushStyle brush = canvas->GetBrushStyle();
    canvas->SetFontHeight(BitmapCanvas::DefaultFontHeight);
    canvas->SetBrushStyle(BrushStyle::Clear);
    canvas->SetFontColor(colour);
    canvas->TextOut(tip + MarkerLength + 1, row - std::abs(canvas->FontHeight()) / 2,
                    channel == 2 ? "2" : "1");
    canvas->SetFontHeight(fontHeight);
    canvas->SetFontColor(fontColour);
    canvas->SetBrushStyle(brush);
}

}  // namespace

bool Channel2TraceShown(const Program& program) {
    return program.Channel2Active && program.ScopeBuffer2 && !program.XyShown &&
           program.View == ViewKind::Scope &&
           (program.Mode == OperatingMode::ScopeRunning ||
            program.Mode == OperatingMode::ScopeStopped);
}

std::int32_t ChannelDivisionRows(const Program& program) {
    return program.TraceHeight / 20;
}

std::int32_t ChannelRowOffset(const Program& program, std::int32_t channel) {
    if (!Channel2TraceShown(program)) return 0;
    return static_cast<std::int32_t>(
        std::lrint(PositionOf(program, channel) * ChannelDivisionRows(program)));
}

void StepChannelPosition(Program& program, std::int32_t channel, double divisions) {
    double& position = PositionOf(program, channel);
    const double halves = std::nearbyint((position + divisions) / ChannelPositionStep);
    position =
        std::clamp(halves * ChannelPositionStep, -ChannelPositionLimit, ChannelPositionLimit);
}

void SetChannelPositionAtRow(Program& program, std::int32_t channel, std::int32_t y) {
    const std::int32_t rows = ChannelDivisionRows(program);
    if (rows <= 0) return;
    const double position = static_cast<double>(CentreRow(program) - y) / rows;
    PositionOf(program, channel) =
        std::clamp(position, -ChannelPositionLimit, ChannelPositionLimit);
}

std::int32_t ChannelMarkerAt(const Program& program, std::int32_t x, std::int32_t y) {
    if (!Channel2TraceShown(program)) return 0;
    // Channel 2's marker is drawn last, on top: it is taken first.
    for (const std::int32_t channel : {2, 1}) {
        const std::int32_t tip = MarkerTip(program, channel);
        const std::int32_t row = CentreRow(program) - ChannelRowOffset(program, channel);
        if (x >= tip - 2 && x < tip + MarkerSpacing - 2 &&
            std::abs(y - row) <= ChannelMarkerGrabRows) {
            return channel;
        }
    }
    return 0;
}

void DrawChannelMarkers(Program& program) {
    if (!program.Drawing.DrawBitmap || !Channel2TraceShown(program)) return;
    DrawMarker(program, 1, Channel1Color);
    DrawMarker(program, 2, Channel2Color);
}
