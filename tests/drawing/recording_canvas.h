// A plot canvas that records every pixel written to it, in order.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "drawing/plot_canvas.h"

// Stands in for a real canvas in drawing tests: each SetPixel is appended to `plotted`, repeats
// included, while `pixels` keeps the latest colour at each place. The pen and brush setters just
// store their last value.
class RecordingCanvas : public PlotCanvas {
  public:
    void SetPenColor(TColor colour) override { penColor = colour; }
    void SetPenWidth(std::int32_t width) override { penWidth = width; }
    void SetPenMode(TPenMode mode) override { penMode = mode; }
    void SetBrushColor(TColor colour) override { brushColor = colour; }
    TColor Pixel(std::int32_t x, std::int32_t y) const override {
        const auto it = pixels.find({x, y});
        // Places never written read as 0, black, so blending has a defined background.
        return it == pixels.end() ? 0 : it->second;
    }
    void SetPixel(std::int32_t x, std::int32_t y, TColor colour) override {
        plotted.push_back({x, y});
        pixels[{x, y}] = colour;
    }

    TColor penColor = 0;
    std::int32_t penWidth = 0;
    TPenMode penMode = TPenMode::Copy;
    TColor brushColor = 0;
    std::vector<TPoint> plotted;
    std::map<std::pair<int, int>, TColor> pixels;
};
