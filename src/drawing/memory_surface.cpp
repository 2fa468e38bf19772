/*
 * Copies bitmap pixels into a row-by-row array, dropping those outside, and reads them back by the
 * same index, y * width + x.
 */
#include "drawing/memory_surface.h"

#include <algorithm>

#include "drawing/bm_fast.h"

// A negative size counts as 0; pixels_ is declared after both sizes, so it is built from the
// clamped values.
MemorySurface::MemorySurface(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

// Sums are 64-bit so a large x or y cannot overflow; at x = -2, columns 0 and 1 are skipped and
// column 2 lands at 0. A picture wholly outside still counts as shown.
void MemorySurface::ShowBitmap(const BMFast& bitmap, std::int32_t x, std::int32_t y) {
    ++showCount_;
    for (std::int32_t row = 0; row < bitmap.Height; ++row) {
        const std::int64_t ty = std::int64_t{y} + row;
        if (ty < 0 || ty >= height_) continue;
        for (std::int32_t col = 0; col < bitmap.Width; ++col) {
            const std::int64_t tx = std::int64_t{x} + col;
            if (tx < 0 || tx >= width_) continue;
            pixels_[static_cast<std::size_t>(ty * width_ + tx)] = bitmap.GetPixel(col, row);
        }
    }
}

TColor MemorySurface::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0xFFFFFFFFu;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}
