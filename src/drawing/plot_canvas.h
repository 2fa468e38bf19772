// PlotCanvas: a drawing surface that the drawing state can plot on directly (the
// window's paint box, or a bitmap's canvas). It offers what line plotting on a
// canvas needs: pen colour, width and raster mode, brush colour and single pixels.
#pragma once

#include <cstdint>

#include "drawing/drawing_types.h"

// Raster mode of a canvas pen: plain copy, or exclusive or with what is there.
enum class TPenMode { Copy, Xor };

class PlotCanvas {
  public:
    virtual ~PlotCanvas() = default;
    virtual void SetPenColor(TColor colour) = 0;
    virtual void SetPenWidth(std::int32_t width) = 0;
    virtual void SetPenMode(TPenMode mode) = 0;
    virtual void SetBrushColor(TColor colour) = 0;
    // The pixel's colour without transparency byte; -1 (0xFFFFFFFF) outside.
    virtual TColor Pixel(std::int32_t x, std::int32_t y) const = 0;
    // Sets the pixel to the colour's low 24 bits; nothing outside.
    virtual void SetPixel(std::int32_t x, std::int32_t y, TColor colour) = 0;
};
