// Reads a screenshot of the oscilloscope showing its driver report and checks what
// a user would see: the dark-green screen with no trace on it, and seven lines of
// white text starting 100 pixels from its left edge, the first 20 pixels from its
// top.
//
// Usage: report_check <png> [<least screen width> <least screen height>]
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "screenshot_pixels.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "report_check: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        return Fail("usage: report_check <png> [<least screen width> <least screen height>]");
    }
    const int leastWidth = argc == 4 ? std::atoi(argv[2]) : 300;
    const int leastHeight = argc == 4 ? std::atoi(argv[3]) : 200;
    QGuiApplication app(argc, argv);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return Fail("cannot read the screenshot");

    const ScreenBox screen = FindScreen(image);
    const int left = screen.Left, top = screen.Top, right = screen.Right, bottom = screen.Bottom;
    std::printf("screen: %d x %d at (%d, %d)\n", right - left + 1, bottom - top + 1, left, top);
    if (right - left + 1 < leastWidth || bottom - top + 1 < leastHeight) {
        return Fail("no oscilloscope screen of that size found");
    }

    int trace = 0;
    int inkLeftOfReport = 0;
    int lines = 0;
    int firstLineTop = -1;
    bool inLine = false;
    for (int y = top; y <= bottom; ++y) {
        bool ink = false;
        for (int x = left; x <= right; ++x) {
            const QRgb p = image.pixel(x, y);
            trace += IsTrace(p) ? 1 : 0;
            if (!IsWhite(p)) continue;
            if (x < left + 100) {
                ++inkLeftOfReport;
            } else {
                ink = true;
            }
        }
        if (ink && !inLine) {
            ++lines;
            if (firstLineTop < 0) firstLineTop = y - top;
        }
        inLine = ink;
    }
    std::printf("%d lines of text, the first from row %d; %d trace pixels\n", lines, firstLineTop,
                trace);
    if (trace > 0) return Fail("a trace is on the screen");
    if (inkLeftOfReport > 0) return Fail("text left of the report");
    if (lines != 7) return Fail("the report does not have seven lines");
    // The first line's cell starts at row 20; its letters a few rows lower.
    if (firstLineTop < 20 || firstLineTop > 26) return Fail("the report does not start at row 20");
    std::puts("report_check: the screen shows the driver report");
    return 0;
}
