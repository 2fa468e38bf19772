/*
 * Composes the spectrum view's frame: grid, peak hold curve, live curve, marker and texts, painted
 * in that order so that later parts lie on top. ComposeSpectrumFrame brings the analysis up to
 * date, builds one SpectrumPlot from it and passes that plot to every drawing step, which keeps
 * them aligned. The grid and the text strips are kept in the program's SpectrumView between
 * frames. FeedSpectrum is the separate way in for captured samples.
 */
#include "program/analyser/spectrum_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "program/analyser/analyser_level_unit.h"
#include "program/analyser/spectrum_analysis.h"
#include "program/analyser/spectrum_input.h"
#include "program/analyser/spectrum_plot.h"
#include "program/analyser/spectrum_readout.h"
#include "program/measure/measure_values.h"
#include "program/shell/program.h"

namespace {

constexpr TColor SpectrumColor = 0x0000FFFF;
constexpr TColor HoldColor = 0x002090FF;
constexpr TColor MarkerColor = 0xFFFF00;

// The level of each pixel column of the plot, in the unit shown: the highest bin
// whose centre falls in the column, or where no bin does (a zoomed-in logarithmic
// axis) the level between the two nearest bins.
std::vector<double> ColumnLevels(const SpectrumPlot& plot, std::span<const double> amplitude,
                                 double binHertz, double offsetDb) {
    std::vector<double> levels;
    // No levels means no curve: DrawCurve draws nothing for an empty list.
    if (amplitude.empty() || binHertz <= 0) return levels;
    const auto last = static_cast<std::ptrdiff_t>(amplitude.size()) - 1;
    const auto dbOf = [&](std::ptrdiff_t bin) {
        return AmplitudeToDbfs(amplitude[static_cast<std::size_t>(bin)]) + offsetDb;
    };
    for (std::int32_t x = plot.Left; x <= plot.Right; ++x) {
        // Column edges in bins. A bin on the edge between two columns counts for the right one
        // alone: from 2.3 to 4.0 the column takes bin 3, and bin 4 goes to the next, which starts
        // at 4.0.
        const double low = plot.HertzAt(x - 0.5) / binHertz;
        const double high = plot.HertzAt(x + 0.5) / binHertz;
        const auto first = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(std::ceil(low)), 0);
        const auto end = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(std::ceil(high)) - 1, last);
        // A column narrower than a bin may hold none: from 2.3 to 2.6, first is 3 and end is 2,
        // and the level is interpolated below.
        if (first <= end) {
            // The maximum is taken over amplitudes, so a column costs one conversion to decibels
            // however many bins fall in it.
            double top = 0.0;
            for (std::ptrdiff_t k = first; k <= end; ++k)
                top = std::max(top, amplitude[static_cast<std::size_t>(k)]);
            levels.push_back(AmplitudeToDbfs(top) + offsetDb);
            continue;
        }
        // Kept within the bins, so columns beyond the last one repeat its level.
        const double at = std::clamp(plot.HertzAt(x) / binHertz, 0.0, static_cast<double>(last));
        const auto below = static_cast<std::ptrdiff_t>(std::floor(at));
        const auto above = std::min(below + 1, last);
        const double share = at - static_cast<double>(below);
        // Interpolates in decibels, not in amplitude: at bin 2.45 the level is 0.55 of bin 2's
        // plus 0.45 of bin 3's.
        levels.push_back(dbOf(below) * (1 - share) + dbOf(above) * share);
    }
    return levels;
}

void DrawCurve(DrawingState& drawing, const SpectrumPlot& plot, const std::vector<double>& levels,
               TColor colour) {
    drawing.SetDrawColor(colour);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Levels outside the axis run along the plot's edge instead of crossing the labels around
        // it.
        const double y = std::clamp(plot.Y(levels[i]), static_cast<double>(plot.Top),
                                    static_cast<double>(plot.Bottom));
        // Relies on ColumnLevels giving one level per column, starting at Left.
        const auto x = static_cast<std::int32_t>(plot.Left + static_cast<std::int32_t>(i));
        const auto row = static_cast<std::int32_t>(std::lround(y));
        if (i == 0) {
            drawing.MoveTo(x, row);
        } else {
            drawing.LineTo(x, row);
        }
    }
    // One more step along the same row carries the line through the Right column, which belongs to
    // the plot.
    if (!levels.empty()) drawing.LineTo(plot.Right + 1, drawing.PenPos.Y);
}

// A small triangle pointing down at the marker's peak.
void DrawMarker(DrawingState& drawing, const SpectrumPlot& plot, double hertz, double db) {
    const double x = plot.X(hertz);
    // On a logarithmic axis a peak below 20 Hz lies left of the plot and gets no marker.
    if (x < plot.Left || x > plot.Right) return;
    const auto cx = static_cast<std::int32_t>(std::lround(x));
    // The triangle's top row is 7 pixels above cy, so stopping at Top + 8 keeps all of it inside
    // the plot, also for a peak above the axis.
    const auto cy = static_cast<std::int32_t>(
        std::lround(std::clamp(plot.Y(db), static_cast<double>(plot.Top) + 8,
                               static_cast<double>(plot.Bottom))));
    drawing.SetDrawColor(MarkerColor);
    for (std::int32_t row = 0; row < 6; ++row) {
        // Starts with the tip and goes upwards; the rows are 1, 3, 5 and so on up to 11 pixels
        // wide.
        drawing.MoveTo(cx - row, cy - 2 - row);
        drawing.LineTo(cx + row + 1, cy - 2 - row);
    }
}

void DrawTexts(Program& program, const SpectrumPlot& plot, const SpectrumAnalysis& analysis,
               const LevelUnit& unit) {
    SpectrumValues& values = program.SpectrumView;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    values.SettingsStrip.Set(SpectrumSettingsLine(program, analysis),
                             BitmapCanvas::DefaultFontHeight, GridBackColor);
    values.SettingsStrip.CopyTo(bitmap, plot.Left, 4);
    // A tick lower than the stored one means the counter has started over. Without the second test
    // the readout could then stand still for a long time.
    const bool due = program.LastTick - values.ReadoutTick >= ReadoutInterval ||
                     program.LastTick < values.ReadoutTick;
    const std::vector<std::string> lines = SpectrumReadoutLines(analysis, unit);
    // A changed number of lines is shown at once. When the sine disappears, the old figures would
    // otherwise stay beside a spectrum that no longer has them.
    if (due || values.ReadoutStrips.size() != lines.size()) {
        values.ReadoutStrips.resize(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            values.ReadoutStrips[i].Set(lines[i], BitmapCanvas::DefaultFontHeight, GridBackColor);
        }
        values.ReadoutTick = program.LastTick;
    }
    // The widest strip sets the common left edge, so the block ends 6 pixels inside the plot's
    // right edge.
    std::int32_t width = 0;
    for (const TextStrip& strip : values.ReadoutStrips) width = std::max(width, strip.Width());
    const std::int32_t x = plot.Right - 6 - width;
    std::int32_t y = plot.Top + 6;
    for (const TextStrip& strip : values.ReadoutStrips) {
        strip.CopyTo(bitmap, x, y);
        y += strip.Height() + 1;
    }
}

// The grid from its cache, drawn again when the picture it depends on changed.
void DrawGrid(Program& program, const SpectrumPlot& plot, const std::string& unit) {
    SpectrumValues& values = program.SpectrumView;
    BMFast& bitmap = *program.Drawing.DrawBitmap;
    // Whatever else comes to shape the grid has to join this key, or an outdated picture would be
    // copied.
    const SpectrumGridKey key{bitmap.Width, bitmap.Height, plot.HighHertz, plot.Log,
                              plot.TopDb,   plot.RangeDb,  unit};
    // An empty GridKey differs from any key, so the first frame draws the grid.
    if (values.GridKey != key) {
        DrawSpectrumGrid(program.Drawing, plot, unit);
        if (values.Grid.Width != bitmap.Width || values.Grid.Height != bitmap.Height ||
            values.Grid.BytesPerPixel != bitmap.BytesPerPixel) {
            values.Grid.Init(bitmap.Width, bitmap.Height, bitmap.BytesPerPixel);
        }
        // Copied while the bitmap holds nothing but the grid; after the curves are drawn it would
        // be too late.
        values.Grid.CopyPixels(bitmap);
        values.GridKey = key;
        return;
    }
    bitmap.CopyPixels(values.Grid);
}

}  // namespace

void FeedSpectrum(Program& program, const std::int16_t* samples, std::size_t count) {
    if (samples == nullptr) return;
    KeepNewestSamples(program.SpectrumView, samples, count);
}

void ComposeSpectrumFrame(Program& program) {
    DrawingState& drawing = program.Drawing;
    if (!drawing.DrawBitmap) return;
    drawing.SetPlotTarget(DrawingState::BitmapTarget);
    const SpectrumAnalysis& analysis = UpdateSpectrumAnalysis(program);
    const LevelUnit unit = AnalyserLevelUnit(program);
    // Without an analysis there is no rate; 1 Hz stands in, so that an empty grid can still be
    // drawn.
    const double high = analysis.Valid ? analysis.Shown.Rate / 2 : 1.0;
    const SpectrumPlot plot =
        MakeSpectrumPlot(drawing.DrawBitmap->Width, drawing.DrawBitmap->Height, high,
                         program.LogFrequency, program.TopDb, program.RangeDb);
    DrawGrid(program, plot, unit.Name);
    if (!analysis.Valid) return;
    // Set here as well because a grid taken from the cache does not go through DrawSpectrumGrid,
    // which sets the pen otherwise.
    drawing.SetPenWidth(1, 1.0);
    const double binHertz = analysis.Shown.BinHertz();
    // Drawn before the live curve, which stays visible where the two meet.
    if (!analysis.Held.empty()) {
        DrawCurve(drawing, plot, ColumnLevels(plot, analysis.Held, binHertz, unit.OffsetDb),
                  HoldColor);
    }
    DrawCurve(drawing, plot,
              ColumnLevels(plot, analysis.Shown.Amplitude, binHertz, unit.OffsetDb),
              SpectrumColor);
    if (analysis.Peak) {
        DrawMarker(drawing, plot, analysis.Peak->Hertz, analysis.Peak->LevelDbfs + unit.OffsetDb);
    }
    DrawTexts(program, plot, analysis, unit);
}
