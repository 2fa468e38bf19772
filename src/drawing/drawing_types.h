// Basic value types of the drawing library: colours, points and window rectangles.
#pragma once

#include <cstdint>

// A colour 0xTTBBGGRR: red in the low byte, then green, then blue; the top byte is a
// transparency (0 opaque, 255 fully transparent) that only the plotters interpret.
using TColor = std::uint32_t;

// Integer point, x to the right, y downward.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A window-system rectangle as the windowing layer reports it (for a client area:
// 0, 0, width, height).
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};
