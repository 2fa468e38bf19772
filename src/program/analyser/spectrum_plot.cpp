/*
 * Maps frequencies and levels to pixels of the spectrum's plot area and draws the labelled grid
 * behind the curves. MakeSpectrumPlot fixes the area and both ranges and replaces values that
 * would make the mapping divide by zero, so X, HertzAt and Y calculate without checks and expect a
 * plot built there. DrawSpectrumGrid places the lines through X and Y, which keeps them in step
 * with curves drawn through the same plot.
 */
#include "program/analyser/spectrum_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "drawing/drawing_state.h"
#include "program/scope/trace.h"

namespace {

constexpr TColor LabelColor = 0xFFD080;
constexpr TColor MinorLineColor = 0x604020;
constexpr TColor MajorLineColor = 0x807050;

// The smallest of 1, 2, 5 times a power of ten that is at least `value`.
double NiceStep(double value) {
    // The value has to be above zero for the logarithm. For 2400 the decade is 1000, and 5 is the
    // first factor that reaches it, so the step is 5000.
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * decade >= value) return m * decade;
    }
    // Reached only through rounding: in exact arithmetic ten times the decade is above the value.
    return 10.0 * decade;
}

struct FrequencyLine {
    double Hertz;
    bool Labelled;
};

std::vector<FrequencyLine> FrequencyLines(const SpectrumPlot& plot) {
    std::vector<FrequencyLine> lines;
    if (plot.Log) {
        for (double decade = 10.0; decade <= plot.HighHertz; decade *= 10.0) {
            for (int m = 1; m <= 9; ++m) {
                const double hertz = m * decade;
                // The decades start at 10 but the axis at 20 Hz, so the 10 Hz line is left out
                // here, as are those above the high end.
                if (hertz < SpectrumPlot::LogLowHertz || hertz > plot.HighHertz) continue;
                lines.push_back({hertz, m == 1 || m == 2 || m == 5});
            }
        }
        return lines;
    }
    // About one line per 70 pixels. NiceStep rounds up, so there are no more steps than divisions:
    // 24000 Hz over 700 pixels gives 10 divisions and lines every 5000 Hz.
    const int divisions = std::max(2, (plot.Right - plot.Left) / 70);
    const double step = NiceStep(plot.HighHertz / divisions);
    for (int k = 0; k * step <= plot.HighHertz; ++k) lines.push_back({k * step, true});
    return lines;
}

}  // namespace

double SpectrumPlot::X(double hertz) const {
    const double width = Right - Left;
    if (Log) {
        const double low = std::log10(LogLowHertz);
        const double span = std::log10(HighHertz) - low;
        // The lower bound keeps the logarithm finite at 0 Hz; such a point lands far left of the
        // plot, and the caller has to drop it.
        return Left + width * (std::log10(std::max(hertz, 1e-9)) - low) / span;
    }
    return Left + width * hertz / HighHertz;
}

double SpectrumPlot::HertzAt(double x) const {
    // The inverse of X. Nothing is clamped, so half a pixel left of a linear plot gives a slightly
    // negative frequency.
    const double share = (x - Left) / (Right - Left);
    if (Log) {
        const double low = std::log10(LogLowHertz);
        return std::pow(10.0, low + share * (std::log10(HighHertz) - low));
    }
    return share * HighHertz;
}

double SpectrumPlot::Y(double db) const {
    return Top + (Bottom - Top) * (TopDb - db) / RangeDb;
}

SpectrumPlot MakeSpectrumPlot(std::int32_t width, std::int32_t height, double highHertz, bool log,
                              double topDb, double rangeDb) {
    SpectrumPlot plot;
    plot.Left = 46;
    plot.Top = 20;
    // Right and Bottom stay at least 10 pixels past Left and Top even for a tiny bitmap, so
    // HertzAt has a width to divide by and DrawMarker a valid range to clamp to.
    plot.Right = std::max(plot.Left + 10, width - 12);
    plot.Bottom = std::max(plot.Top + 10, height - 22);
    plot.HighHertz = highHertz > 0 ? highHertz : 1.0;
    // A logarithmic axis needs room above its low end.
    plot.Log = log && plot.HighHertz > 2 * SpectrumPlot::LogLowHertz;
    plot.TopDb = topDb;
    plot.RangeDb = rangeDb > 0 ? rangeDb : 120.0;
    return plot;
}

std::string FrequencyLabel(double hertz) {
    char text[32];
    if (hertz >= 1000.0) {
        std::snprintf(text, sizeof text, "%g kHz", hertz / 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%g Hz", hertz);
    }
    return text;
}

void DrawSpectrumGrid(DrawingState& drawing, const SpectrumPlot& plot, const std::string& unit) {
    BMFast& bitmap = *drawing.DrawBitmap;
    bitmap.FillRect(0, 0, bitmap.Width - 1, bitmap.Height - 1, GridBackColor);
    BitmapCanvas* canvas = bitmap.Canvas.get();
    if (canvas) {
        canvas->SetFontHeight(BitmapCanvas::DefaultFontHeight);
        canvas->SetBrushStyle(BrushStyle::Clear);
        canvas->SetFontColor(LabelColor);
    }
    drawing.SetPenWidth(1, 1.0);

    const double levelStep = plot.RangeDb > 100.0 ? 20.0 : 10.0;
    // The small tolerance keeps the bottom line when rounding puts it just past the range.
    for (int k = 0; k * levelStep <= plot.RangeDb + 1e-9; ++k) {
        const double db = plot.TopDb - k * levelStep;
        const auto y = static_cast<std::int32_t>(std::lround(plot.Y(db)));
        drawing.SetDrawColor(k == 0 ? MajorLineColor : MinorLineColor);
        drawing.MoveTo(plot.Left, y);
        drawing.LineTo(plot.Right + 1, y);
        if (canvas) {
            char text[16];
            std::snprintf(text, sizeof text, "%g", db);
            const std::int32_t x = plot.Left - 4 - canvas->TextWidth(text);
            canvas->TextOut(x, y - canvas->TextHeight(text) / 2, text);
        }
    }
    std::int32_t labelsEnd = -1000;  // right end of the last frequency label
    for (const FrequencyLine& line : FrequencyLines(plot)) {
        const auto x = static_cast<std::int32_t>(std::lround(plot.X(line.Hertz)));
        drawing.SetDrawColor(line.Labelled ? MajorLineColor : MinorLineColor);
        drawing.MoveTo(x, plot.Top);
        drawing.LineTo(x, plot.Bottom + 1);
        if (!canvas || !line.Labelled) continue;
        const std::string text = FrequencyLabel(line.Hertz);
        const std::int32_t width = canvas->TextWidth(text);
        // Centred under its line, but moved left where it would run past the bitmap's right edge.
        const std::int32_t left = std::min(x - width / 2, bitmap.Width - 1 - width);
        // The lines come in rising order, so comparing with the last label drawn is enough. The
        // line itself is already drawn and stays without a label.
        if (left < labelsEnd + 6) continue;  // no labels on top of each other
        canvas->TextOut(left, plot.Bottom + 5, text);
        labelsEnd = left + width;
    }
    if (canvas) {
        canvas->SetFontColor(LabelColor);
        canvas->TextOut(4, 4, unit);
    }
}
