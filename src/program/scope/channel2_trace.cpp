#include "program/scope/channel2_trace.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "program/scope/channel_positions.h"
#include "program/scope/input_calibration.h"
#include "program/scope/scaled_trace.h"
#include "program/shell/program.h"

namespace {

constexpr TColor Channel2Color = 0x00FFFF00;
constexpr TColor TranslucentChannel2Color = 0x80FFFF00;

// One pixel column's reach: its rows lo..hi, drawn as one vertical line.
void DrawColumn(DrawingState& drawing, std::int32_t x, std::int32_t lo, std::int32_t hi) {
    drawing.MoveTo(x, lo);
    drawing.LineTo(x, hi + 1);  // LineTo leaves out its end point
}

}  // namespace

void DrawChannel2Trace(Program& program, std::int32_t samplesPerPixel) {
    DrawingState& drawing = program.Drawing;
    if (!drawing.DrawBitmap || !Channel2TraceShown(program) || samplesPerPixel <= 0) return;
    const std::size_t available = program.ScopeBuffer2.SampleSpan().size();
    const auto count = static_cast<std::size_t>(std::max(program.SampleCount, 0));
    const std::span<const std::int16_t> samples(program.ScopeBuffer2.Samples(),
                                                std::min(count, available));
    if (samples.empty()) return;

    const std::int32_t left = (drawing.ClipRect.Width - program.TraceWidth) / 2;
    const std::int32_t centreY = drawing.ClipRect.Height / 2 - ChannelRowOffset(program, 2);
    const double xStep = 1.0 / samplesPerPixel;
    const double yScale = program.TraceHeight / 65536.0 * CalibratedTraceGain(program);
    const std::int32_t bottom = drawing.DrawBitmap->Height - 1;
    drawing.SetPenWidth(1, 1.0);

    if (samplesPerPixel == 1) {
        drawing.SetDrawColor(Channel2Color);
        DrawScaledTrace(drawing, samples,
                        {static_cast<double>(left), xStep, static_cast<double>(centreY), yScale,
                         0, bottom});
        return;
    }

    drawing.SetDrawColor(TranslucentChannel2Color);
    // Rows are kept one outside the bitmap, so a trace scaled far beyond it still
    // fits a pixel coordinate and clipping leaves only what shows.
    const auto rowOf = [&](std::int16_t sample) {
        const double row = std::nearbyint(centreY - sample * yScale);
        return static_cast<std::int32_t>(std::clamp(row, -1.0, bottom + 1.0));
    };
    const auto columnOf = [&](std::size_t i) {
        return static_cast<std::int32_t>(std::lrint(left + static_cast<double>(i) * xStep));
    };
    std::int32_t column = columnOf(0);
    std::int32_t last = rowOf(samples[0]);
    std::int32_t lo = last;
    std::int32_t hi = last;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const std::int32_t x = columnOf(i);
        const std::int32_t y = rowOf(samples[i]);
        if (x != column) {
            DrawColumn(drawing, column, lo, hi);
            column = x;
            // The line from the last sample of the column before enters this one.
            lo = std::min(last, y);
            hi = std::max(last, y);
        } else {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        last = y;
    }
    DrawColumn(drawing, column, lo, hi);
}
