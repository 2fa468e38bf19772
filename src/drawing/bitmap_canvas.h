// BitmapCanvas: text output (and pen, brush and single pixels) on the pixel memory
// of a 4-byte BMFast. Text changes the bitmap's own pixels; the picture stays right
// side up although the rows are stored bottom-up.
//
// Font metrics follow the window system's convention: a negative font height is the
// character height in pixels without internal leading, and a size in points maps to
// the height -Round(points * 96 / 72) (10 points: height -13).
//
// Transparency byte: text output leaves the transparency byte of every pixel of the
// text's cell (and of glyph parts reaching beyond it) at 0, opaque, whether or not the
// cell's background is filled; pixels set through SetPixel get 0 as well. The
// painter itself would leave 0xff there.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "drawing/drawing_types.h"
#include "drawing/plot_canvas.h"

// Whether TextOut fills the text's cell with the brush colour first.
enum class BrushStyle { Solid, Clear };

class BitmapCanvas : public PlotCanvas {
  public:
    // Binds to width x height 4-byte pixels stored bottom-up at bits; the memory must
    // outlive the canvas.
    BitmapCanvas(std::uint8_t* bits, std::int32_t width, std::int32_t height);
    ~BitmapCanvas() override;
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    // Writes text with its cell's top left corner at (x, y); the text is UTF-8.
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    std::int32_t TextWidth(std::string_view text) const;
    std::int32_t TextHeight(std::string_view text) const;

    void SetFontSize(std::int32_t points);
    std::int32_t FontSize() const;
    void SetFontHeight(std::int32_t height);
    std::int32_t FontHeight() const { return fontHeight_; }
    void SetFontColor(TColor colour) { fontColor_ = colour; }
    TColor FontColor() const { return fontColor_; }

    void SetBrushColor(TColor colour) override { brushColor_ = colour; }
    TColor BrushColor() const { return brushColor_; }
    void SetBrushStyle(BrushStyle style) { brushStyle_ = style; }
    BrushStyle GetBrushStyle() const { return brushStyle_; }

    void SetPenColor(TColor colour) override { penColor_ = colour; }
    TColor PenColor() const { return penColor_; }
    void SetPenWidth(std::int32_t width) override { penWidth_ = width; }
    std::int32_t PenWidth() const { return penWidth_; }
    void SetPenMode(TPenMode mode) override { penMode_ = mode; }
    TPenMode GetPenMode() const { return penMode_; }

    TColor Pixel(std::int32_t x, std::int32_t y) const override;
    void SetPixel(std::int32_t x, std::int32_t y, TColor colour) override;

    // The default font height of a new canvas (8 points).
    static constexpr std::int32_t DefaultFontHeight = -11;

  private:
    struct Painter;  // the Qt image over the bitmap memory

    std::uint8_t* bits_;
    std::int32_t width_;
    std::int32_t height_;
    std::unique_ptr<Painter> painter_;
    std::int32_t fontHeight_ = DefaultFontHeight;
    TColor fontColor_ = 0x000000;
    TColor brushColor_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    TColor penColor_ = 0x000000;
    std::int32_t penWidth_ = 1;
    TPenMode penMode_ = TPenMode::Copy;
};
