#include "program/scope/channel2_trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "program/scope/channel_colors.h"
#include "program/scope/channel_positions.h"
#include "program/scope/input_calibration.h"
#include "program/scope/scaled_trace.h"
#include "program/shell/program.h"

namespace {

// One pixel column's reach: rows Lo..Hi of column X, inside the bitmap.
struct ColumnSpan {
    std::int32_t X;
    std::int32_t Lo;
    std::int32_t Hi;
};

// Half of cyan in each byte of a pixel word (blue, green, red, 0 in memory order).
constexpr std::uint32_t HalfCyan = 0x007F7Fu;
// A bitmap of up to this many bytes stays in the processor's cache while a frame is
// drawn: its columns are painted one by one. A larger one is painted row by row in
// groups of columns, so each cache line (16 pixels) is fetched once per row.
constexpr std::int32_t CachedBitmapBytes = 2 * 1024 * 1024;
constexpr std::size_t ColumnsTogether = 16;

// Half the pixel plus half of cyan: channel 2's half-transparent colour.
void BlendCyan(std::uint8_t* p) {
    std::uint32_t old;
    std::memcpy(&old, p, 4);
    const std::uint32_t pixel = ((old >> 1) & 0x7F7F7Fu) + HalfCyan;
    std::memcpy(p, &pixel, 4);
}

// Lays half-transparent cyan over every pixel of the spans, each pixel once. This
// is the pixel loop of channel 2's trace.
void PaintSpans(BMFast& bitmap, std::span<const ColumnSpan> spans) {
    if (bitmap.ByteSize <= CachedBitmapBytes) {
        // Rows are stored bottom-up: the row below lies one row lower in memory.
        const auto stride = static_cast<std::ptrdiff_t>(bitmap.Width) * 4;
        for (const ColumnSpan& span : spans) {
            std::uint8_t* p = bitmap.Bits + bitmap.Offset(span.X, span.Lo);
            for (std::int32_t y = span.Lo; y <= span.Hi; ++y, p -= stride) BlendCyan(p);
        }
        return;
    }
    for (std::size_t first = 0; first < spans.size(); first += ColumnsTogether) {
        const std::span<const ColumnSpan> group =
            spans.subspan(first, std::min(ColumnsTogether, spans.size() - first));
        std::int32_t top = group.front().Lo;
        std::int32_t bottom = group.front().Hi;
        for (const ColumnSpan& span : group) {
            top = std::min(top, span.Lo);
            bottom = std::max(bottom, span.Hi);
        }
        for (std::int32_t y = top; y <= bottom; ++y) {
            std::uint8_t* row = bitmap.Bits + bitmap.Offset(0, y);
            for (const ColumnSpan& span : group) {
                if (y >= span.Lo && y <= span.Hi) {
                    BlendCyan(row + static_cast<std::ptrdiff_t>(span.X) * 4);
                }
            }
        }
    }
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
    const double yScale = program.TraceHeight / 65536.0 * TraceGain(program);
    const std::int32_t bottom = drawing.DrawBitmap->Height - 1;
    drawing.SetPenWidth(1, 1.0);

    if (samplesPerPixel == 1) {
        drawing.SetDrawColor(Channel2Color);
        DrawScaledTrace(
            drawing, samples,
            {static_cast<double>(left), xStep, static_cast<double>(centreY), yScale, 0, bottom});
        return;
    }

    BMFast& bitmap = *drawing.DrawBitmap;
    if (bitmap.BytesPerPixel != 4 || bitmap.Bits == nullptr) return;
    const std::int32_t clipLeft = std::max(drawing.ClipRect.Left(), 0);
    const std::int32_t clipRight = std::min(drawing.ClipRect.Right(), bitmap.Width - 1);
    const std::int32_t clipTop = std::max(drawing.ClipRect.Top(), 0);
    const std::int32_t clipBottom = std::min(drawing.ClipRect.Bottom(), bottom);
    std::vector<ColumnSpan> spans;
    spans.reserve(static_cast<std::size_t>(std::max(program.TraceWidth, 0)) + 2);
    const auto keep = [&](std::int32_t x, std::int32_t lo, std::int32_t hi) {
        lo = std::max(lo, clipTop);
        hi = std::min(hi, clipBottom);
        if (x >= clipLeft && x <= clipRight && lo <= hi) spans.push_back({x, lo, hi});
    };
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
            keep(column, lo, hi);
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
    keep(column, lo, hi);
    PaintSpans(bitmap, spans);
}
