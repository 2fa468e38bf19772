// Reads a screenshot of the oscilloscope with a Fourier overlay and checks what a
// user would see.
//
// Usage: fourier_check <png> spectrum|curve|none
//   spectrum: the red overlay rises to one highest point above the centre line, and a
//             red frequency label starts at that point's x (the label of its tick);
//   curve:    a red curve runs over the trace area;
//   none:     no red in the trace area (frequency labels may stay until the grid is
//             drawn again).
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screenshot_pixels.h"

namespace {

constexpr QRgb Red = qRgb(0xFF, 0x50, 0x50);

bool IsRed(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xFFFFFF) == (Red & 0xFFFFFF);
}

// Red pixels between the top of the screen and the frequency labels' band.
int RedInTraceArea(const QImage& image, const ScreenBox& box) {
    const int height = box.Bottom - box.Top + 1;
    int count = 0;
    for (int y = box.Top; y < box.Top + height - 100; ++y)
        for (int x = box.Left; x <= box.Right; ++x) count += IsRed(image, x, y) ? 1 : 0;
    return count;
}

// Left edges of the red labels in the band where frequency labels are written (their
// tops at the screen's height - 90): runs of red columns closer than 10 pixels are
// one label.
std::vector<int> LabelStarts(const QImage& image, const ScreenBox& box) {
    const int height = box.Bottom - box.Top + 1;
    std::vector<int> starts;
    int lastRed = -100;
    for (int x = box.Left; x <= box.Right; ++x) {
        bool red = false;
        for (int y = box.Top + height - 92; y < box.Top + height - 70 && !red; ++y)
            red = IsRed(image, x, y);
        if (!red) continue;
        if (x - lastRed >= 10) starts.push_back(x);
        lastRed = x;
    }
    return starts;
}

int CheckSpectrum(const QImage& image, const ScreenBox& box) {
    const int centre = box.Top + (box.Bottom - box.Top + 1) / 2;
    int peakX = -1;
    int peakY = -1;
    for (int y = box.Top; y < centre && peakX < 0; ++y)
        for (int x = box.Left; x <= box.Right && peakX < 0; ++x)
            if (IsRed(image, x, y)) {
                peakX = x;
                peakY = y;
            }
    if (peakX < 0 || centre - peakY < 20) {
        std::fprintf(stderr, "fourier_check: no spectrum peak above the centre line\n");
        return 1;
    }
    const std::vector<int> starts = LabelStarts(image, box);
    std::printf("fourier_check: peak at x %d (%d above the centre); labels start at",
                peakX - box.Left, centre - peakY);
    for (const int s : starts) std::printf(" %d", s - box.Left);
    std::printf("\n");
    // The label's first glyph starts a pixel or two right of its tick.
    for (const int s : starts)
        if (s >= peakX - 1 && s <= peakX + 4) return 0;
    std::fprintf(stderr, "fourier_check: no frequency label starts at the peak\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fourier_check <png> spectrum|curve|none\n");
        return 2;
    }
    QImage image;
    if (!image.load(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "fourier_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const ScreenBox box = FindScreen(image);
    if (box.Right - box.Left < 200 || box.Bottom - box.Top < 150) {
        std::fprintf(stderr, "fourier_check: no oscilloscope screen in %s\n", argv[1]);
        return 1;
    }
    const char* what = argv[2];
    if (std::strcmp(what, "spectrum") == 0) return CheckSpectrum(image, box);
    const int red = RedInTraceArea(image, box);
    std::printf("fourier_check: %d red pixels in the trace area\n", red);
    if (std::strcmp(what, "curve") == 0) return red >= 200 ? 0 : 1;
    if (std::strcmp(what, "none") == 0) return red == 0 ? 0 : 1;
    std::fprintf(stderr, "fourier_check: unknown check %s\n", what);
    return 2;
}
