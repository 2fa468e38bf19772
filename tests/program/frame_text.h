// Reading texts off a rendered frame: the text is rendered alone into a scratch
// bitmap and compared with the frame pixel by pixel.
#pragma once

#include <string>

#include "drawing/bm_fast.h"
#include "program/measure/readout.h"

inline constexpr TColor FrameBackground = 0x103010;
inline constexpr std::int32_t TenPointFont = -13;

// Tells whether the frame shows `text` with its cell's top left corner at (x, y), in
// `ink` on the grid's background with the given font height, leaving out the pixels
// where a grid line was drawn over the label later.
inline bool FrameShowsText(const BMFast& frame, std::int32_t x, std::int32_t y,
                           const std::string& text, std::int32_t fontHeight,
                           TColor ink = 0xFFFFFF) {
    BMFast expected;
    expected.Init(frame.Width, frame.Height, 4);
    expected.FillRect(0, 0, frame.Width - 1, frame.Height - 1, FrameBackground);
    BitmapCanvas& canvas = *expected.Canvas;
    canvas.SetFontHeight(fontHeight);
    canvas.SetFontColor(ink);
    canvas.SetBrushColor(FrameBackground);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.TextOut(x, y, text);
    const std::int32_t width = canvas.TextWidth(text);
    const std::int32_t height = canvas.TextHeight(text);
    bool anyInk = false;
    for (std::int32_t row = y; row < y + height; ++row) {
        for (std::int32_t col = x; col < x + width; ++col) {
            const TColor shown = frame.GetPixel(col, row);
            if (shown == 0x604020u || shown == 0x807050u || shown == 0xFFD080u) continue;
            if (expected.GetPixel(col, row) != shown) return false;
            anyInk = anyInk || shown == ink;
        }
    }
    return anyInk;
}

// Tells whether the scope's frame shows `text` in the volt labels' font on line
// `line` (0 the first) of the rows at the top left of the trace (the readout's, the
// cursors', the marks'), which is `traceWidth` wide and centred in a frame
// `frameWidth` wide.
inline bool ScopeLineShows(const BMFast& frame, std::int32_t frameWidth, std::int32_t traceWidth,
                           const std::string& text, std::int32_t line) {
    const std::int32_t left = (frameWidth - traceWidth) / 2;
    return FrameShowsText(frame, left + 6, 10 + line * ReadoutRowHeight, text,
                          BitmapCanvas::DefaultFontHeight);
}
