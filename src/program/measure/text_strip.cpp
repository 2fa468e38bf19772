/*
 * Renders a line of text into its own bitmap and copies the pixel rows into frames. Set does the
 * costly drawing only when the text or its look changes, and CopyTo then needs no canvas. Both
 * take a width_ of 0 as an empty strip, the state Clear restores.
 */
#include "program/measure/text_strip.h"

#include <algorithm>
#include <cstring>

void TextStrip::Set(const std::string& text, std::int32_t fontHeight, TColor back,
                    TColor colour) {
    if (width_ > 0 && text == text_ && fontHeight == fontHeight_ && back == back_ &&
        colour == colour_) {
        return;
    }
    Clear();
    BMFast measure;
    measure.Init(2, 2, 4);
    if (!measure.Canvas) return;
    measure.Canvas->SetFontHeight(fontHeight);
    const std::int32_t width = measure.Canvas->TextWidth(text);
    const std::int32_t height = measure.Canvas->TextHeight(text);
    if (width <= 0 || height <= 0) return;
    // Init makes the width even toward zero; one more column keeps the last one.
    pixels_.Init(width + 1, height, 4);
    if (!pixels_.Canvas) return;
    pixels_.FillRect(0, 0, pixels_.Width - 1, height - 1, back);
    BitmapCanvas& canvas = *pixels_.Canvas;
    canvas.SetFontHeight(fontHeight);
    canvas.SetFontColor(colour);
    canvas.SetBrushColor(back);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.TextOut(0, 0, text);
    text_ = text;
    fontHeight_ = fontHeight;
    back_ = back;
    colour_ = colour;
    // The size is recorded last: a return after Clear leaves width_ at 0, so CopyTo draws nothing
    // and the next Set tries again.
    width_ = width;
    height_ = height;
}

void TextStrip::CopyTo(BMFast& target, std::int32_t x, std::int32_t y) const {
    if (width_ == 0 || target.Bits == nullptr || target.BytesPerPixel != 4) return;
    // With x = -3 and width_ = 10, left is 0 and right at most 7, so a row copies up to 28 bytes
    // from source column 3.
    const std::int32_t left = std::max(x, 0);
    const std::int32_t right = std::min(x + width_, target.Width);
    if (left >= right) return;
    const auto bytes = static_cast<std::size_t>(right - left) * 4;
    for (std::int32_t row = 0; row < height_; ++row) {
        const std::int32_t ty = y + row;
        if (ty < 0 || ty >= target.Height) continue;
        std::memcpy(target.Bits + target.Offset(left, ty),
                    pixels_.Bits + pixels_.Offset(left - x, row), bytes);
    }
}

void TextStrip::Clear() {
    text_.clear();
    width_ = 0;
    height_ = 0;
    pixels_.Release();
}
