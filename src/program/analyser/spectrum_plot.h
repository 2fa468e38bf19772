// The spectrum view's plot: where a frequency and a level fall on the paint box's
// bitmap, and the labelled grid of both axes.
#pragma once

#include <cstdint>
#include <string>

class DrawingState;

struct SpectrumPlot {
    // The plot area, edges included, in pixels.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    // Frequency axis: linear from 0 Hz, or logarithmic from LogLowHertz, to half the rate.
    double HighHertz = 1.0;
    bool Log = false;
    // Level axis: TopDb at the top, TopDb - RangeDb at the bottom.
    double TopDb = 0.0;
    double RangeDb = 120.0;

    static constexpr double LogLowHertz = 20.0;

    double X(double hertz) const;
    double HertzAt(double x) const;
    double Y(double db) const;
};

// The plot of a width x height bitmap with room for the labels.
SpectrumPlot MakeSpectrumPlot(std::int32_t width, std::int32_t height, double highHertz,
                              bool log, double topDb, double rangeDb);

// "500 Hz", "1 kHz", "12.5 kHz".
std::string FrequencyLabel(double hertz);

// Fills the bitmap with the background and draws the grid with its labels; the
// level axis is named by `unit` ("dBFS" or "dBV").
void DrawSpectrumGrid(DrawingState& drawing, const SpectrumPlot& plot, const std::string& unit);
