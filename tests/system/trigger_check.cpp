// Reads screenshots of the oscilloscope with its rising trigger on and checks what
// a user would see: the trace starts at the centre line going up and crosses it at
// the same places in two screenshots taken 200 ms apart; with the readout on, the
// readout line at the top left gives the tone's frequency within 0.5 %.
//
// Usage: trigger_check <a.png> <b.png> <readout.png> <hertz>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawing/bm_fast.h"
#include "measure/readout_text.h"
#include "screenshot_pixels.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "trigger_check: %s\n", what.c_str());
    return 1;
}

// The trace area as the program lays it out on a paint box of the box's size.
struct Trace {
    int Left;
    int Width;
    int Centre;
};

Trace TraceOf(const ScreenBox& box) {
    // The drawing bitmap is one pixel larger than the paint box, its width even.
    const int bitmapWidth = (box.Width() + 1 + 1) / 2 * 2;
    const int traceWidth = static_cast<int>(std::lrint(0.9 * bitmapWidth));
    return {box.Left + (box.Width() + 1 - traceWidth) / 2, traceWidth,
            box.Top + (box.Height() + 1) / 2};
}

// The mean row of the trace in each column (NAN where there is none).
std::vector<double> TraceRows(const QImage& image, const ScreenBox& box, const Trace& trace) {
    std::vector<double> rows;
    for (int x = trace.Left; x < trace.Left + trace.Width; ++x) {
        long sum = 0;
        int count = 0;
        for (int y = box.Top; y <= box.Bottom; ++y) {
            if (IsTrace(image.pixel(x, y))) {
                sum += y;
                ++count;
            }
        }
        rows.push_back(count == 0 ? NAN : static_cast<double>(sum) / count);
    }
    return rows;
}

// Columns where the trace changes sides of the centre line, negative for a fall.
std::vector<int> Crossings(const std::vector<double>& rows, int centre) {
    std::vector<int> found;
    int side = 0;
    for (int x = 2; x < static_cast<int>(rows.size()) - 2; ++x) {
        if (std::isnan(rows[x]) || std::abs(rows[x] - centre) < 2) continue;
        const int now = rows[x] < centre ? 1 : -1;  // 1: above
        if (side != 0 && now != side) found.push_back(now > 0 ? x : -x);
        side = now;
    }
    return found;
}

// Whether the screenshot shows `text` in the readout's font with its cell's top
// left corner at (x, y): the same white pixels, no more and no fewer.
bool ShowsText(const QImage& image, int x, int y, const std::string& text) {
    BMFast rendered;
    rendered.Init(400, 20, 4);
    rendered.FillRect(0, 0, 399, 19, 0x103010);
    BitmapCanvas& canvas = *rendered.Canvas;
    canvas.SetFontHeight(BitmapCanvas::DefaultFontHeight);
    canvas.SetFontColor(0xFFFFFF);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut(0, 0, text);
    const int width = canvas.TextWidth(text);
    const int height = canvas.TextHeight(text);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const bool ink = rendered.GetPixel(col, row) == 0xFFFFFF;
            if (ink != IsWhite(image.pixel(x + col, y + row))) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: trigger_check <a.png> <b.png> <readout.png> <hertz>");
    QGuiApplication app(argc, argv);
    const QImage a(QString::fromLocal8Bit(argv[1]));
    const QImage b(QString::fromLocal8Bit(argv[2]));
    const QImage readout(QString::fromLocal8Bit(argv[3]));
    const double hertz = std::atof(argv[4]);
    if (a.isNull() || b.isNull() || readout.isNull()) return Fail("cannot read the screenshots");
    const ScreenBox box = FindScreen(a);
    if (box.Width() < 300 || box.Height() < 200) return Fail("no oscilloscope screen found");
    const Trace trace = TraceOf(box);
    std::printf("screen: %d x %d at (%d, %d), trace from x %d, centre row %d\n", box.Width(),
                box.Height(), box.Left, box.Top, trace.Left, trace.Centre);

    // The trigger holds the trace: the same crossings, in the same directions,
    // within a pixel.
    const std::vector<double> rowsA = TraceRows(a, box, trace);
    const std::vector<int> first = Crossings(rowsA, trace.Centre);
    const std::vector<int> second = Crossings(TraceRows(b, box, trace), trace.Centre);
    std::printf("crossings of the centre line: %zu and %zu\n", first.size(), second.size());
    if (first.size() < 10) return Fail("too few crossings: no tone on screen");
    if (first.size() != second.size())
        return Fail("the screenshots cross the centre line differently");
    for (std::size_t i = 0; i < first.size(); ++i) {
        if ((first[i] > 0) != (second[i] > 0) ||
            std::abs(std::abs(first[i]) - std::abs(second[i])) > 1) {
            return Fail("crossing " + std::to_string(i) + " moved: x " + std::to_string(first[i]) +
                        " then " + std::to_string(second[i]));
        }
    }
    // A rising trigger at 0 v: the trace leaves the left edge upward from the centre.
    if (std::isnan(rowsA[0]) || std::isnan(rowsA[3]) || rowsA[0] > trace.Centre + 3 ||
        rowsA[0] < trace.Centre - 40 || rowsA[3] >= rowsA[0]) {
        return Fail("the trace does not start at a rising crossing of the centre line");
    }

    // The readout: "f <hertz> Hz" at the top left, within 0.5 %.
    const int x0 = trace.Left + 6;
    const int y0 = box.Top + 10;
    for (double candidate = std::ceil(hertz * 0.995 * 10) / 10; candidate <= hertz * 1.005;
         candidate += 0.1) {
        const std::string text = std::string("f ") + FrequencyText(candidate);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (ShowsText(readout, x0 + dx, y0 + dy, text)) {
                    std::printf("trigger_check: the readout says \"%s\"\n", text.c_str());
                    return 0;
                }
            }
        }
    }
    return Fail("the readout does not show a frequency within 0.5 % of the tone");
}
