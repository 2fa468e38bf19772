// Checks screenshots of the analyser views.
//   spectrum_view_check spectrum <png>: the spectrum of a tone: a yellow curve across
//     the screen with a peak standing far above its middle, the cyan marker and the
//     white readout.
//   spectrum_view_check differs <first png> <second png>: the second screenshot
//     differs from the first and its screen is not blank.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screenshot_pixels.h"

namespace {

bool IsMarker(QRgb p) {
    return qRed(p) < 80 && qGreen(p) > 200 && qBlue(p) > 200;
}

int Fail(const char* what) {
    std::fprintf(stderr, "spectrum_view_check: %s\n", what);
    return 1;
}

int CheckSpectrum(const QImage& image) {
    const ScreenBox screen = FindScreen(image);
    if (screen.Width() < 600 || screen.Height() < 380) return Fail("no screen of 600 x 380 found");
    std::vector<int> tops;  // the highest trace pixel of each column that has one
    int marker = 0;
    int white = 0;
    for (int x = screen.Left; x <= screen.Right; ++x) {
        int top = -1;
        for (int y = screen.Top; y <= screen.Bottom; ++y) {
            const QRgb p = image.pixel(x, y);
            if (IsTrace(p) && top < 0) top = y;
            marker += IsMarker(p);
            white += IsWhite(p);
        }
        if (top >= 0) tops.push_back(top);
    }
    std::printf("spectrum_view_check: curve in %zu of %d columns, %d marker and %d white pixels\n",
                tops.size(), screen.Width(), marker, white);
    if (tops.size() < static_cast<std::size_t>(screen.Width()) * 3 / 4)
        return Fail("the spectrum's curve does not cross the screen");
    std::vector<int> sorted = tops;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const int middle = sorted[sorted.size() / 2];
    const int highest = *std::min_element(tops.begin(), tops.end());
    std::printf("spectrum_view_check: peak at row %d, the curve's middle at row %d\n", highest, middle);
    if (middle - highest < 100) return Fail("no peak stands 100 pixels above the curve");
    if (marker < 10) return Fail("no marker");
    if (white < 200) return Fail("no readout");
    return 0;
}

int CheckDiffers(const QImage& first, const QImage& second) {
    if (first.size() != second.size()) return 0;
    int changed = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) changed += first.pixel(x, y) != second.pixel(x, y);
    // The spectrogram may cover the screen's background: the screen lies where it
    // lay in the first picture (the same window).
    ScreenBox screen = FindScreen(second);
    if (screen.Width() < 100 || screen.Height() < 100) screen = FindScreen(first);
    if (screen.Width() < 100 || screen.Height() < 100) return Fail("no screen in the pictures");
    int drawn = 0;
    for (int y = screen.Top; y <= screen.Bottom; ++y)
        for (int x = screen.Left; x <= screen.Right; ++x) drawn += !IsBackground(second.pixel(x, y));
    std::printf("spectrum_view_check: %d pixels changed, %d of the screen's drawn\n", changed, drawn);
    if (changed < 50) return Fail("the pictures are the same");
    if (drawn < screen.Width() * screen.Height() / 100) return Fail("the screen is blank");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "spectrum") == 0) {
        const QImage image(QString::fromLocal8Bit(argv[2]));
        if (image.isNull()) return Fail("cannot read the picture");
        return CheckSpectrum(image);
    }
    if (argc == 4 && std::strcmp(argv[1], "differs") == 0) {
        const QImage first(QString::fromLocal8Bit(argv[2]));
        const QImage second(QString::fromLocal8Bit(argv[3]));
        if (first.isNull() || second.isNull()) return Fail("cannot read the pictures");
        return CheckDiffers(first, second);
    }
    std::fprintf(stderr, "usage: spectrum_view_check spectrum <png> | differs <png> <png>\n");
    return 2;
}
