// Checks screenshots of the two-channel scope.
//   two_channel_check traces <png>: a yellow trace (channel 1) and a cyan trace
//     (channel 2) each cross most of the screen's columns, and each swings over
//     rows of its own (a trace, not a line).
//   two_channel_check circle <png>: the XY figure of two sines 90 degrees apart at
//     the same level: its points lie at one distance from their centre, all round,
//     and the middle is empty.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screenshot_pixels.h"

namespace {

// Red must stay low, so white text does not count: (0, 160, 160) passes, (255, 255, 255) does not.
bool IsCyan(QRgb p) {
    return qRed(p) < 100 && qGreen(p) > 150 && qBlue(p) > 150;
}

int Fail(const char* what) {
    std::fprintf(stderr, "two_channel_check: %s\n", what);
    return 1;
}

// The starting values are an empty range: the first pixel found replaces both ends. A colour that
// is never seen keeps zero columns, so CheckTraces rejects it on its column count before its rows
// are compared.
struct Extent {
    int columns = 0;
    int top = 1 << 30;
    int bottom = -1;
};

int CheckTraces(const QImage& image) {
    const ScreenBox screen = FindScreen(image);
    if (screen.Width() < 400 || screen.Height() < 300) return Fail("no screen found");
    Extent yellow;
    Extent cyan;
    for (int x = screen.Left; x <= screen.Right; ++x) {
        bool hasYellow = false;
        bool hasCyan = false;
        for (int y = screen.Top; y <= screen.Bottom; ++y) {
            const QRgb p = image.pixel(x, y);
            // IsTrace is asked first, so a pixel that met both tests would count as yellow only.
            Extent* e = IsTrace(p) ? &yellow : IsCyan(p) ? &cyan : nullptr;
            if (e == nullptr) continue;
            (IsTrace(p) ? hasYellow : hasCyan) = true;
            e->top = std::min(e->top, y);
            e->bottom = std::max(e->bottom, y);
        }
        // A column adds one at most, however many of its pixels have the colour, so a steep or
        // thick trace does not inflate the count.
        yellow.columns += hasYellow;
        cyan.columns += hasCyan;
    }
    std::printf("two_channel_check: yellow in %d columns (rows %d..%d), cyan in %d (rows %d..%d) of %d\n",
                yellow.columns, yellow.top, yellow.bottom, cyan.columns, cyan.top, cyan.bottom,
                screen.Width());
    if (yellow.columns < screen.Width() * 3 / 4) return Fail("channel 1 does not cross the screen");
    if (cyan.columns < screen.Width() * 3 / 4) return Fail("channel 2 does not cross the screen");
    if (yellow.bottom - yellow.top < 40) return Fail("channel 1 is flat");
    if (cyan.bottom - cyan.top < 40) return Fail("channel 2 is flat");
    return 0;
}

int CheckCircle(const QImage& image) {
    const ScreenBox screen = FindScreen(image);
    if (screen.Width() < 300 || screen.Height() < 300) return Fail("no screen found");
    std::vector<QPoint> points;
    for (int y = screen.Top; y <= screen.Bottom; ++y)
        for (int x = screen.Left; x <= screen.Right; ++x) {
            const QRgb p = image.pixel(x, y);
            if (IsTrace(p) || IsCyan(p)) points.emplace_back(x, y);
        }
    // This also keeps the divisions by the point count and the median's index below valid.
    if (points.size() < 200) return Fail("no figure drawn");
    double cx = 0.0;
    double cy = 0.0;
    for (const QPoint& p : points) {
        cx += p.x();
        cy += p.y();
    }
    // The mean of the points is the circle's centre only when they are spread evenly round it; a
    // missing arc pulls it towards the part that is drawn.
    cx /= static_cast<double>(points.size());
    cy /= static_cast<double>(points.size());
    std::vector<double> radii;
    std::vector<int> octants(8, 0);
    for (const QPoint& p : points) {
        const double dx = p.x() - cx;
        const double dy = p.y() - cy;
        radii.push_back(std::hypot(dx, dy));
        // atan2 gives -pi to pi, shifted here to 0 to 2 pi. A point straight left of the centre
        // can give exactly 2 pi, which is index 8, so the index is capped at 7.
        const double angle = std::atan2(dy, dx) + M_PI;
        octants[std::min(7, static_cast<int>(angle / (M_PI / 4)))]++;
    }
    std::vector<double> sorted = radii;
    std::sort(sorted.begin(), sorted.end());
    // Stray pixels hardly move the median, while they could shift a mean radius.
    const double median = sorted[sorted.size() / 2];
    std::size_t near = 0;
    // The two extra pixels allow for line thickness on small figures: a median of 100 accepts
    // radii from 88 to 112.
    for (double r : radii) near += std::abs(r - median) <= 0.1 * median + 2.0;
    const int emptiest = *std::min_element(octants.begin(), octants.end());
    std::printf("two_channel_check: %zu points about (%.1f, %.1f), radius %.1f, %zu near it, "
                "fewest in an eighth %d\n",
                points.size(), cx, cy, median, near, emptiest);
    if (median < 30) return Fail("the figure is too small for a circle");
    // A filled disc fails here too, as its inner points lie far from the median radius.
    if (near < points.size() * 9 / 10) return Fail("the points do not lie on a circle");
    // An even ring has an eighth of its points in each octant, and a quarter of that share is
    // enough: of 800 points, 25 instead of 100.
    if (emptiest < static_cast<int>(points.size()) / 32) return Fail("the figure is not round");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "traces") == 0 || std::strcmp(argv[1], "circle") == 0)) {
        const QImage image(QString::fromLocal8Bit(argv[2]));
        if (image.isNull()) return Fail("cannot read the picture");
        return std::strcmp(argv[1], "traces") == 0 ? CheckTraces(image) : CheckCircle(image);
    }
    // Wrong usage exits with 2, a failed check with 1.
    std::fprintf(stderr, "usage: two_channel_check traces <png> | circle <png>\n");
    return 2;
}
