// Reads a screenshot of the oscilloscope in Single with the trigger point at 50 %
// and checks that it holds a click: the trace is flat on the centre line left of
// the screen's middle, the click leaves the line at the middle column, and the
// trace is flat again after it.
//
// Usage: single_click_check <screenshot.png>
// Exits 0 when the screenshot shows that, 1 (with the reason) when not.
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "screenshot_pixels.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "single_click_check: %s\n", what.c_str());
    return 1;
}

// Rows kept out of the search: the trigger point marker above the grid and the
// time labels at its foot.
constexpr int TopBand = 12;
constexpr int BottomBand = 45;
// The click: 2 ms at 22050 Hz and 5 samples per pixel is 9 columns.
constexpr int ClickColumns = 15;

// The translucent trace over the pale blue centre line (128, 208, 255) keeps less
// of its yellow than IsTrace wants; the line alone has far less red.
bool IsTraceOnCentreLine(QRgb p) {
    return IsTrace(p) || (qRed(p) > 160 && qBlue(p) < 200);
}

std::string OffsetText(int offset) {
    return offset < 0 ? "no trace" : "the trace " + std::to_string(offset) + " rows off the line";
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) return Fail("usage: single_click_check <screenshot.png>");
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return Fail(std::string("cannot read ") + argv[1]);
    const ScreenBox box = FindScreen(image);
    if (box.Width() < 100 || box.Height() < 100) return Fail("no oscilloscope screen found");
    // The trace area as the program lays it out: 90 % of the (even) bitmap width.
    const int bitmapWidth = (box.Width() + 1 + 1) / 2 * 2;
    const int traceWidth = static_cast<int>(std::lrint(0.9 * bitmapWidth));
    const int left = box.Left + (box.Width() + 1 - traceWidth) / 2;
    const int centreRow = box.Top + (box.Height() + 1) / 2;
    const int middle = left + traceWidth / 2;

    // Each column's farthest trace pixel from the centre line (-1: no trace).
    std::vector<int> offset;
    for (int x = left; x < left + traceWidth; ++x) {
        int farthest = -1;
        for (int y = box.Top + TopBand; y <= box.Bottom - BottomBand; ++y) {
            const int away = std::abs(y - centreRow);
            const QRgb p = image.pixel(x, y);
            if (away <= 1 ? IsTraceOnCentreLine(p) : IsTrace(p)) farthest = std::max(farthest, away);
        }
        offset.push_back(farthest);
    }
    int first = -1;
    for (int i = 2; i < traceWidth - 2; ++i) {
        if (offset[i] > 2) {
            first = left + i;
            break;
        }
    }
    if (first < 0) return Fail("the trace is flat: no click held");
    if (first < middle - 4 || first > middle + 1) {
        return Fail("the click leaves the centre line at column " + std::to_string(first - left) +
                    ", not at the middle column " + std::to_string(middle - left));
    }
    for (int i = 2; i < middle - 4 - left; ++i) {
        if (offset[i] < 0 || offset[i] > 1) {
            return Fail("the trace left of the middle is not flat at column " + std::to_string(i) +
                        ": " + OffsetText(offset[i]));
        }
    }
    int peak = 0;
    for (int x = middle - 4; x <= middle + ClickColumns; ++x) peak = std::max(peak, offset[x - left]);
    if (peak < 20) return Fail("the click rises only " + std::to_string(peak) + " rows");
    for (int x = middle + ClickColumns + 1; x < left + traceWidth - 2; ++x) {
        if (offset[x - left] < 0 || offset[x - left] > 1) {
            return Fail("the trace after the click is not flat at column " +
                        std::to_string(x - left) + ": " + OffsetText(offset[x - left]));
        }
    }
    std::printf("single_click_check: click held at column %d of %d, %d rows high\n", first - left,
                traceWidth, peak);
    return 0;
}
