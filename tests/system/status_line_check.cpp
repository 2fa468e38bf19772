// Reads a screenshot of the oscilloscope showing a status line and checks what a
// user would see: the whole screen in the dark-green background, with one line of
// white text (or as many as given) whose top left corner lies at (100, 100) of the
// screen, that ends before the screen does, and nothing drawn anywhere else (no
// trace, grid or labels).
//
// Usage: status_line_check <png> <min text width> <max text width> [lines]
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "screenshot_pixels.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "status_line_check: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5)
        return Fail("usage: status_line_check <png> <min text width> <max text width> [lines]");
    const int lines = argc == 5 ? std::max(std::atoi(argv[4]), 1) : 1;
    QGuiApplication app(argc, argv);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return Fail("cannot read the screenshot");

    const ScreenBox screen = FindScreen(image);
    const int left = screen.Left, top = screen.Top, right = screen.Right, bottom = screen.Bottom;
    std::printf("screen: %d x %d at (%d, %d)\n", right - left + 1, bottom - top + 1, left, top);
    if (right - left < 300 || bottom - top < 200) return Fail("no oscilloscope screen found");

    // Every pixel that is not background: where it lies.
    int inkLeft = image.width(), inkTop = image.height(), inkRight = -1, inkBottom = -1;
    int ink = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (IsBackground(image.pixel(x, y))) continue;
            ++ink;
            inkLeft = std::min(inkLeft, x - left);
            inkTop = std::min(inkTop, y - top);
            inkRight = std::max(inkRight, x - left);
            inkBottom = std::max(inkBottom, y - top);
        }
    }
    std::printf("ink: %d pixels from (%d, %d) to (%d, %d) of the screen\n", ink, inkLeft, inkTop,
                inkRight, inkBottom);
    if (ink == 0) return Fail("the screen is empty");
    if (inkLeft < 100 || inkLeft > 103 || inkTop < 100 || inkTop > 106)
        return Fail("the text does not start at (100, 100)");
    if (inkBottom - inkTop > 16 + (lines - 1) * 20)
        return Fail("more lines of text than expected, or other drawing");
    if (inkRight >= right - left - 1) return Fail("the text runs off the screen");
    const int width = inkRight - inkLeft + 1;
    if (width < std::atoi(argv[2]) || width > std::atoi(argv[3]))
        return Fail("the text is not as long as the line should be");
    std::printf("status_line_check: %d line(s) of text on the empty screen\n", lines);
    return 0;
}
