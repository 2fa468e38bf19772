// PaintSurface: where a finished picture is shown (the window's paint box, or a
// picture kept in memory). BMFast::BlitTo hands the whole bitmap over in one call.
#pragma once

#include <cstdint>

class BMFast;

class PaintSurface {
  public:
    virtual ~PaintSurface() = default;
    // Puts the bitmap's picture with its top left corner at (x, y); what falls outside
    // the surface is cut off. The bitmap has 3- or 4-byte pixels and pixel memory.
    virtual void ShowBitmap(const BMFast& bitmap, std::int32_t x, std::int32_t y) = 0;
};
