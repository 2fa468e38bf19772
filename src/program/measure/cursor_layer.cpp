#include "program/measure/cursor_layer.h"

#include <algorithm>

#include "program/measure/cursors.h"
#include "program/measure/readout.h"
#include "program/shell/program.h"

namespace {

constexpr TColor CursorColor = 0xFF80FF;  // pink: apart from the trace, marks and grid
constexpr std::int32_t DashLength = 4;
constexpr std::int32_t DashGap = 3;

// Cursor lines are only horizontal or vertical: their pixels are written straight
// into the bitmap (as LineTo would plot them, the end point left out), which keeps
// the cursors' share of a frame small.
void DrawLine(BMFast& bitmap, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              bool dashed) {
    const bool vertical = x1 == x2;
    const std::int32_t from = vertical ? y1 : x1;
    const std::int32_t to = vertical ? y2 : x2;
    const std::int32_t dash = dashed ? DashLength : to - from;
    const std::int32_t step = dashed ? DashLength + DashGap : to - from;
    if (step <= 0) return;
    for (std::int32_t at = from; at < to; at += step) {
        const std::int32_t end = std::min(at + dash, to);
        for (std::int32_t i = at; i < end; ++i) {
            bitmap.SetPixel(vertical ? x1 : i, vertical ? i : y1, CursorColor);
        }
    }
}

}  // namespace

void DrawCursorLayer(Program& program) {
    if (!CursorsShownNow(program)) return;
    PlaceCursorsOnce(program);
    DrawingState& drawing = program.Drawing;
    BMFast& bitmap = *drawing.DrawBitmap;
    const std::int32_t left = (drawing.ClipRect.Width - program.TraceWidth) / 2;
    const bool times = TimeCursorsOn(program);
    const bool levels = LevelCursorsOn(program);
    for (int index = 0; index < 2; ++index) {
        if (times) {
            const std::int32_t x = TimeCursorX(program, index);
            DrawLine(bitmap, x, 10, x, bitmap.Height - 10, index == 1);
        }
        if (levels) {
            const std::int32_t y = LevelCursorY(program, index);
            DrawLine(bitmap, left, y, left + program.TraceWidth, y, index == 1);
        }
    }
    // Below the measurement readout's lines, in its font.
    std::int32_t y = 10 + ReadoutRowHeight * ReadoutRows(program);
    if (times) {
        program.CursorTimeLine.Set(CursorTimeReadout(program), BitmapCanvas::DefaultFontHeight,
                                   program.BackColor);
        program.CursorTimeLine.CopyTo(bitmap, left + 6, y);
        y += ReadoutRowHeight;
    }
    if (levels) {
        program.CursorLevelLine.Set(CursorLevelReadout(program), BitmapCanvas::DefaultFontHeight,
                                    program.BackColor);
        program.CursorLevelLine.CopyTo(bitmap, left + 6, y);
    }
}

std::int32_t CursorReadoutRows(const Program& program) {
    if (!CursorsShownNow(program)) return 0;
    return (TimeCursorsOn(program) ? 1 : 0) + (LevelCursorsOn(program) ? 1 : 0);
}
