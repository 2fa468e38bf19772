/*
 * Boxes the screen by exact colour match and tells trace and text pixels by channel thresholds.
 */
#include "screenshot_pixels.h"

#include <algorithm>

ScreenBox FindScreen(const QImage& image) {
    ScreenBox box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsBackground(image.pixel(x, y))) continue;
            // A single matching pixel outside the screen would stretch the box.
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            box.Right = std::max(box.Right, x);
            box.Bottom = std::max(box.Bottom, y);
        }
    }
    return box;
}

bool IsBackground(QRgb p) {
    // Alpha is masked off; red, green and blue must match exactly.
    return (p & 0xFFFFFF) == (ScreenBackground & 0xFFFFFF);
}

bool IsTrace(QRgb p) {
    // The last test bars orange: red 200 with green 120 fails, as 200 is not below 180.
    return qRed(p) > 110 && qGreen(p) > 110 && qBlue(p) < 90 && qRed(p) < qGreen(p) + 60;
}

bool IsWhite(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}
