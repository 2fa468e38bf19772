// Helpers for looking at bitmaps in tests.
#pragma once

#include <set>
#include <utility>

#include "drawing/bm_fast.h"

using PixelSet = std::set<std::pair<int, int>>;

// The coordinates of every pixel that differs from `background`.
inline PixelSet PixelsNot(const BMFast& bitmap, TColor background) {
    PixelSet result;
    for (int y = 0; y < bitmap.Height; ++y) {
        for (int x = 0; x < bitmap.Width; ++x) {
            if (bitmap.GetPixel(x, y) != background) result.insert({x, y});
        }
    }
    return result;
}
