// A line of text rendered once and then copied into each frame: writing text
// costs far more than copying its pixels, and the trigger's state and the readout
// change much more slowly than the frames.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/bm_fast.h"

class TextStrip {
  public:
    // Renders the text in `colour` (white unless given) on `back` in a font of
    // `fontHeight` (the canvas's height convention) unless the strip already holds
    // exactly that; fonts need the GUI application, without one the strip stays empty.
    void Set(const std::string& text, std::int32_t fontHeight, TColor back,
             TColor colour = 0xFFFFFF);
    // Copies the strip with its top left corner at (x, y), clipped to the target.
    void CopyTo(BMFast& target, std::int32_t x, std::int32_t y) const;
    // Forgets the text, so that the next Set renders again.
    void Clear();
    bool Empty() const { return width_ == 0; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

  private:
    std::string text_;
    std::int32_t fontHeight_ = 0;
    TColor back_ = 0;
    TColor colour_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    BMFast pixels_;
};
