// DrawingState: the drawing library's state and line drawing. A current colour with
// a transparency byte, a pen width, a pen position and a plot target (the off-screen
// DrawBitmap or the window's DrawCanvas); MoveTo/LineTo rasterise straight segments,
// clip them to ClipRect and hand every pixel to the plotter of the target. The
// bitmap plotter blends a transparent colour with the pixel already there.
//
// Each window (and each test) owns one DrawingState.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "drawing/blend.h"
#include "drawing/bm_fast.h"
#include "drawing/drawing_types.h"
#include "drawing/i_rect_obj.h"
#include "drawing/plot_canvas.h"

class DrawingState {
  public:
    // Pixel size of the drawing bitmaps.
    static constexpr std::int32_t DrawBytesPerPixel = 4;
    // Plot target that draws into DrawBitmap; any other value plots on DrawCanvas.
    static constexpr std::int32_t BitmapTarget = 1;

    // Canvas plotting in opaque white with an XOR pen one pixel wide, then new
    // DrawBitmap and SpareBitmap of ClipRect's size (width made even).
    void InitDrawing();
    // Releases and drops DrawBitmap, SpareBitmap and the spare rectangle.
    void DoneDrawing();

    // The colour keeps its transparency byte; DrawCanvas's pen and brush get the
    // low 24 bits.
    void SetDrawColor(TColor colour);
    // width 0 with a thickness (thousandths of a pixel) between 3 and 1000 exclusive
    // draws one pixel wide but transparent in proportion.
    void SetPenWidth(std::int32_t width, double thickness);
    void SetPenMode(TPenMode mode);
    // Resets the colour to opaque white and chooses the plotters of the target.
    void SetPlotTarget(std::int32_t target);
    // SetPlotTarget, and for the bitmap target clears DrawBitmap to BackgroundColor.
    void SelectDrawTarget(std::int32_t target);

    void MoveTo(std::int32_t x, std::int32_t y);
    // Draws from PenPos to (x, y) without the end point (unless the segment is
    // clipped there), clipped to ClipRect, then moves PenPos there.
    void LineTo(std::int32_t x, std::int32_t y);

    // The plotters of the current target.
    void Plot(std::int32_t x, std::int32_t y, TColor colour) { (this->*plot_)(x, y, colour); }
    TColor Peek(std::int32_t x, std::int32_t y) { return (this->*peek_)(x, y); }

    void BitmapPlot(std::int32_t x, std::int32_t y, TColor colour);
    void CanvasPlot(std::int32_t x, std::int32_t y, TColor colour);
    TColor BitmapPeek(std::int32_t x, std::int32_t y);
    TColor CanvasPeek(std::int32_t x, std::int32_t y);

    std::unique_ptr<BMFast> DrawBitmap;
    std::unique_ptr<BMFast> SpareBitmap;
    PlotCanvas* DrawCanvas = nullptr;  // set by the window; may stay null
    IRectObj ClipRect;
    IRectObj ScratchRect;
    std::unique_ptr<IRectObj> SpareRect;
    TColor DrawColor = 0;
    TColor BackgroundColor = 0;
    std::int32_t PenWidth = 1;
    TPenMode PenMode = TPenMode::Copy;
    std::int32_t PlotTarget = 0;
    TPoint PenPos;

  private:
    using PlotSlot = void (DrawingState::*)(std::int32_t, std::int32_t, TColor);
    using PeekSlot = TColor (DrawingState::*)(std::int32_t, std::int32_t);

    // Blend of `colour` over `background` through per-channel tables, rebuilt when
    // the colour changes; the same values as Blend(background, colour, weight).
    TColor BlendOver(TColor background, TColor colour);
    void BuildBlendTables(TColor colour);
    // Plots the steps first..last of the n-step segment from (x1, y1) by (dx, dy).
    void PlotSteps(std::int64_t x1, std::int64_t y1, std::int64_t dx, std::int64_t dy,
                   std::int64_t n, std::int64_t first, std::int64_t last);

    PlotSlot plot_ = &DrawingState::CanvasPlot;
    PeekSlot peek_ = &DrawingState::CanvasPeek;
    TColor tableColour_ = 0;
    bool tableValid_ = false;
    std::array<std::array<std::uint8_t, 256>, 3> blendTable_{};  // red, green, blue
};
