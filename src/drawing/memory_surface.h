// MemorySurface: a paint surface that keeps the shown picture in memory, row by row
// from the top, as the screen would show it. Used where no window is at hand.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/drawing_types.h"
#include "drawing/paint_surface.h"

class MemorySurface : public PaintSurface {
  public:
    MemorySurface(std::int32_t width, std::int32_t height);

    void ShowBitmap(const BMFast& bitmap, std::int32_t x, std::int32_t y) override;

    // The shown colour at (x, y) as 0xTTBBGGRR; -1 (0xFFFFFFFF) outside.
    TColor Pixel(std::int32_t x, std::int32_t y) const;
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // How many pictures have been shown.
    std::int32_t ShowCount() const { return showCount_; }

  private:
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t showCount_ = 0;
    std::vector<TColor> pixels_;  // top row first
};
