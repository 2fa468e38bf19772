// Reads a screenshot of the oscilloscope and checks what a user would see: the
// dark-green screen, the yellow trace crossing the centre line as often as the
// tone says, and the white volt and time labels.
//
// Usage: screenshot_check <png> <min crossings> <max crossings>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "screenshot_pixels.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "screenshot_check: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: screenshot_check <png> <min crossings> <max crossings>");
    QGuiApplication app(argc, argv);
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return Fail("cannot read the screenshot");
    const ScreenBox box = FindScreen(image);
    const int width = box.Width();
    const int height = box.Height();
    std::printf("screen: %d x %d at (%d, %d)\n", width, height, box.Left, box.Top);
    if (width < 300 || height < 200) return Fail("no oscilloscope screen found");

    // The trace spans 0.9 of the width, centred; the centre line is half the height.
    const int traceWidth = static_cast<int>(0.9 * width + 0.5);
    const int left = box.Left + (width - traceWidth) / 2;
    const int centre = box.Top + height / 2;
    int crossings = 0;
    int tracedColumns = 0;
    std::optional<bool> above;
    for (int x = left + 2; x < left + traceWidth - 2; ++x) {
        long sum = 0;
        int count = 0;
        for (int y = box.Top; y <= box.Bottom; ++y) {
            if (IsTrace(image.pixel(x, y))) {
                sum += y;
                ++count;
            }
        }
        if (count == 0) continue;
        ++tracedColumns;
        const double mean = static_cast<double>(sum) / count;
        if (mean > centre - 2 && mean < centre + 2) continue;  // on the line: no side yet
        const bool nowAbove = mean < centre;
        if (above && *above != nowAbove) ++crossings;
        above = nowAbove;
    }
    std::printf("trace in %d of %d columns, %d crossings of the centre line\n", tracedColumns,
                traceWidth - 4, crossings);
    if (tracedColumns < (traceWidth - 4) * 9 / 10)
        return Fail("the trace does not fill the screen");
    const int minimum = std::atoi(argv[2]);
    const int maximum = std::atoi(argv[3]);
    if (crossings < minimum || crossings > maximum) return Fail("unexpected number of crossings");

    // Labels: white text left of the trace (volts) and along the bottom (time).
    int voltInk = 0;
    int timeInk = 0;
    for (int y = box.Top; y <= box.Bottom; ++y) {
        for (int x = box.Left; x < left - 2; ++x) voltInk += IsWhite(image.pixel(x, y));
    }
    for (int y = box.Bottom - 45; y <= box.Bottom - 20; ++y) {
        for (int x = left; x < left + traceWidth; ++x) timeInk += IsWhite(image.pixel(x, y));
    }
    std::printf("label ink: %d volt, %d time pixels\n", voltInk, timeInk);
    if (voltInk < 40 || timeInk < 40) return Fail("labels missing");
    std::puts("screenshot_check: the scope shows the tone");
    return 0;
}
