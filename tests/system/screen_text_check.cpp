// Reads a screenshot of the oscilloscope and checks that its screen shows a given
// text as the program draws it: the text is drawn in white with the program's own
// canvas, and some place within a box of the screen must show the same white pixels,
// no more and no fewer, over the whole cell of the text. With a least width, the white
// ink of the rows of that cell must also run on at least that far from where the text
// starts (for a line of which only the start is known, such as the readout).
//
// Usage: screen_text_check <png> <left> <top> <right> <bottom> <font height> <text>
//                          [<least width>]
//   The box holds the places of the text's top left corner, in pixels of the screen
//   (its top left corner is 0 0); a negative right or left counts from the screen's
//   right edge, a negative top or bottom from its bottom edge. The font height is the
//   canvas's: -11 its default font, -13 its 10-point font.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/bm_fast.h"
#include "screenshot_pixels.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "screen_text_check: %s\n", what.c_str());
    return 1;
}

// The text as the canvas draws it, white on the screen's background.
struct RenderedText {
    BMFast Bitmap;
    int Width = 0;
    int Height = 0;
};

void Render(RenderedText& rendered, int fontHeight, const std::string& text) {
    BMFast measure;
    measure.Init(8, 8, 4);
    measure.Canvas->SetFontHeight(fontHeight);
    rendered.Width = measure.Canvas->TextWidth(text);
    rendered.Height = measure.Canvas->TextHeight(text);
    rendered.Bitmap.Init(rendered.Width + 1, rendered.Height + 1, 4);
    rendered.Bitmap.FillRect(0, 0, rendered.Width, rendered.Height, 0x103010);
    BitmapCanvas& canvas = *rendered.Bitmap.Canvas;
    canvas.SetFontHeight(fontHeight);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut(0, 0, text);
}

// Whether the image shows the rendered text with its cell's top left corner at (x, y).
bool ShowsAt(const QImage& image, const RenderedText& text, int x, int y) {
    if (x < 0 || y < 0 || x + text.Width > image.width() || y + text.Height > image.height())
        return false;
    for (int row = 0; row < text.Height; ++row) {
        for (int col = 0; col < text.Width; ++col) {
            const bool ink = IsWhite(static_cast<QRgb>(text.Bitmap.GetPixel(col, row)));
            if (ink != IsWhite(image.pixel(x + col, y + row))) return false;
        }
    }
    return true;
}

// How far right of x white ink reaches in the rows [y, y + height) of the screen.
int InkWidth(const QImage& image, const ScreenBox& screen, int x, int y, int height) {
    int last = x - 1;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col <= screen.Right; ++col)
            if (IsWhite(image.pixel(col, row)) && col > last) last = col;
    return last - x + 1;
}

// A place of the box in the image: negative values count from the far edges.
int Place(int value, int origin, int extent) {
    return origin + (value < 0 ? extent + value : value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8 && argc != 9) {
        return Fail(
            "usage: screen_text_check <png> <left> <top> <right> <bottom> <font height> "
            "<text> [<least width>]");
    }
    QGuiApplication app(argc, argv);
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return Fail("cannot read the screenshot");
    const ScreenBox screen = FindScreen(image);
    if (screen.Width() < 300 || screen.Height() < 200) return Fail("no oscilloscope screen found");
    const int left = Place(std::atoi(argv[2]), screen.Left, screen.Width());
    const int top = Place(std::atoi(argv[3]), screen.Top, screen.Height());
    const int right = Place(std::atoi(argv[4]), screen.Left, screen.Width());
    const int bottom = Place(std::atoi(argv[5]), screen.Top, screen.Height());
    const std::string text = argv[7];
    const int leastWidth = argc == 9 ? std::atoi(argv[8]) : 0;

    RenderedText rendered;
    Render(rendered, std::atoi(argv[6]), text);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (!ShowsAt(image, rendered, x, y)) continue;
            const int width = InkWidth(image, screen, x, y, rendered.Height);
            std::printf("screen_text_check: \"%s\" at (%d, %d) of the screen, its line %d wide\n",
                        text.c_str(), x - screen.Left, y - screen.Top, width);
            if (width < leastWidth) return Fail("the line is shorter than expected");
            return 0;
        }
    }
    return Fail("\"" + text + "\" is not on the screen there");
}
