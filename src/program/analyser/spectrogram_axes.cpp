/*
 * Works out where the frequency ticks go and draws them, the colour scale and the text around a
 * spectrogram plot. FrequencyTicks deals in frequencies alone; DrawSpectrogramAxes has the same
 * axis turn each into a row, counted up from the plot's bottom, and draws it there. Lines go
 * straight to the bitmap and text through its canvas, so without a canvas the ticks and the scale
 * are still drawn, unlabelled.
 */
#include "program/analyser/spectrogram_axes.h"

#include <cmath>

#include "analysis/colour_map.h"
#include "program/analyser/recorded_spectrogram.h"
#include "program/analyser/spectrogram_view.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

namespace {

constexpr TColor TickColour = 0xFFD080;
constexpr TColor TextColour = 0xFFFFFF;
constexpr int ScaleGap = 4;
constexpr int ScaleWidth = 6;

std::string HertzText(double hertz) {
    if (hertz >= 1000.0) {
        const double k = hertz / 1000.0;
        // Whole thousands lose the decimal, give or take a rounding error: 2,000 becomes 2k, 2,500
        // becomes 2.5k.
        return FixedText(k, std::abs(k - std::round(k)) < 1e-9 ? 0 : 1) + "k";
    }
    return FixedText(hertz, 0);
}

std::string SecondsText(double seconds) {
    return FixedText(seconds, 3) + " s";
}

}  // namespace

std::vector<FrequencyTick> FrequencyTicks(const FrequencyAxis& axis) {
    std::vector<FrequencyTick> ticks;
    const double high = axis.HighHertz();
    if (!(high > axis.LowHertz())) return ticks;
    if (!axis.Log) {
        // Each factor multiplies this same power of ten, not the step before it. Up to 22,050 Hz,
        // a step of 1,000 divides the axis into 22, 2,000 into 11 and 5,000 into 4.4, which is
        // within eight, so ticks fall at 0, 5k, 10k, 15k and 20k.
        double step = std::pow(10.0, std::floor(std::log10(high / 8)));
        for (const double factor : {2.0, 5.0, 10.0}) {
            if (high / step <= 8) break;
            step = std::pow(10.0, std::floor(std::log10(high / 8))) * factor;
        }
        for (double f = 0.0; f <= high + 1e-9; f += step) ticks.push_back({f, HertzText(f)});
        return ticks;
    }
    // Starting at 10 gives 20 and 50 Hz their ticks even where 10 itself lies off the axis.
    for (double decade = 10.0; decade <= high; decade *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double f = decade * factor;
            if (f < axis.LowHertz() || f > high) continue;
            ticks.push_back({f, factor == 1.0 ? HertzText(f) : std::string()});
        }
    }
    return ticks;
}

void DrawSpectrogramAxes(Program& program, const SpectrogramPlot& plot) {
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    BitmapCanvas* canvas = bitmap.Canvas.get();
    const bool recorded = program.Mode == OperatingMode::ShowingRecording;
    const FrequencyAxis axis{plot.Height, SpectrogramRate(program), program.LogFrequency};
    const int bottom = plot.Top + plot.Height - 1;
    if (canvas) {
        canvas->SetFontHeight(BitmapCanvas::DefaultFontHeight);
        canvas->SetBrushStyle(BrushStyle::Clear);
        canvas->SetFontColor(TextColour);
    }
    for (const FrequencyTick& tick : FrequencyTicks(axis)) {
        const int row = axis.RowOf(tick.Hertz);
        // A negative row would be drawn below the plot.
        if (row < 0) continue;
        const int y = bottom - row;
        bitmap.HorzLine(plot.Left - (tick.Text.empty() ? 3 : 6), plot.Left - 1, y, TickColour);
        if (canvas && !tick.Text.empty()) {
            const int width = canvas->TextWidth(tick.Text);
            // Half the font's height, whatever its sign, centres the label on its tick.
            const int half = std::abs(canvas->FontHeight()) / 2;
            canvas->TextOut(std::max(plot.Left - 8 - width, 0), std::max(y - half, 0), tick.Text);
        }
    }
    // The colour scale: the range's bottom at the bottom, its top at the top.
    const int scaleLeft = plot.Left + plot.Width + ScaleGap;
    for (int r = 0; r < plot.Height; ++r) {
        // A plot one row high would divide by zero, so its row takes the top level. With the top
        // at 0 and a range of 120 dB, a quarter of the way up is -90 dB.
        const double t = plot.Height > 1 ? static_cast<double>(r) / (plot.Height - 1) : 1.0;
        const double level = program.TopDb - program.RangeDb * (1.0 - t);
        bitmap.HorzLine(scaleLeft, scaleLeft + ScaleWidth - 1, bottom - r,
                        SpectrogramColour(program, static_cast<float>(level)));
    }
    if (!canvas) return;
    canvas->TextOut(plot.Left, plot.Top + plot.Height + 4, SpectrogramLabel(program));
    std::string time;
    if (recorded) {
        const double rate = SpectrogramRate(program);
        const double first = static_cast<double>(FirstShownSample(program));
        time =
            "page " + SecondsText(first / rate) + " to " +
            SecondsText((first + static_cast<double>(plot.Width) * program.SamplesPerPixel) / rate);
    } else {
        const int shown = SpectrogramStateOf(program).Live.Image.Count();
        time = "newest at the right, " + std::to_string(shown) + " of " +
               std::to_string(plot.Width) + " columns";
    }
    canvas->TextOut(plot.Left, plot.Top + plot.Height + 18, time);
}
