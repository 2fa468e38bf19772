// What the screenshot checkers look for in a picture of the oscilloscope: its
// screen (the box of its dark-green background) and the colours drawn on it.
#pragma once

#include <QImage>
#include <QRgb>

// The screen's background colour.
inline constexpr QRgb ScreenBackground = qRgb(0x10, 0x30, 0x10);

// A box of pixels, both edges inside; empty (Right < Left) when nothing was found.
struct ScreenBox {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// The screen: the bounding box of the background colour.
ScreenBox FindScreen(const QImage& image);

// The background colour itself.
bool IsBackground(QRgb p);
// The yellow trace: strong red and green, little blue (opaque or blended).
bool IsTrace(QRgb p);
// White text.
bool IsWhite(QRgb p);
