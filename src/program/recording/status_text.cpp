/*
 * Paints a message of one or two lines over the whole scope bitmap and shows it at once; both
 * overloads share one drawing path.
 */
#include "program/recording/status_text.h"

#include "drawing/bitmap_canvas.h"
#include "program/scope/trace.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

void ShowStatusText(Program& program, std::string_view text) {
    ShowStatusText(program, text, {});
}

void ShowStatusText(Program& program, std::string_view text, std::string_view remark) {
    if (!program.Drawing.DrawBitmap) return;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, program.BackColor);
    if (bitmap.Canvas) {
        bitmap.Canvas->TextOut(100, 100, text);
        if (!remark.empty()) {
            // One text height down, so the remark clears the first line whatever the canvas font.
            bitmap.Canvas->TextOut(100, 100 + bitmap.Canvas->TextHeight(text), remark);
        }
    }
    ShowFrame(program);
}

std::string StatusSeconds(std::uint64_t bytes, std::uint64_t bytesPerSecond) {
    if (bytesPerSecond == 0) return FixedText(0.0, 2);
    // 44100 bytes at 88200 a second give "0.50".
    return FixedText(static_cast<double>(bytes) / static_cast<double>(bytesPerSecond), 2);
}
