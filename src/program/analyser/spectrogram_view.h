// The spectrogram view of the paint box: time runs across with the newest column at
// the right, frequency up (linear or logarithmic), and each pixel's colour is the
// level of its row in its column over the set range (TopDb, RangeDb), through the
// colour map of colour_map.h. The live view makes a column every FftSize x (1 -
// overlap) captured samples, from every sample; the recorded view shows the
// recording's columns of the page on screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "drawing/drawing_types.h"
#include "program/analyser/spectrogram_state.h"

struct Program;

// Every sample the live scope reads, in order, as it arrives. Columns are made only
// while the spectrogram is the view shown; a change of size, window, overlap, rate,
// axis or plot starts the image afresh.
void FeedSpectrogram(Program& program, const std::int16_t* samples, std::size_t count);

// Sets the overlap of the columns to one of SpectrogramOverlaps; any other value is
// left alone. The live image starts afresh with the next samples.
void SetSpectrogramOverlap(Program& program, double overlap);

// Composes the view's frame into the paint box's bitmap.
void ComposeSpectrogramFrame(Program& program);

// The plot's place in the paint box's bitmap: the trace's columns, below a 10-pixel
// margin and above the labels.
SpectrogramPlot SpectrogramPlotOf(const Program& program);
// The rate of the columns: the recording's in the recorded view; else the capture's,
// or the chosen rate before capture.
double SpectrogramRate(const Program& program);
// The settings columns are made with now for a plot of `rows` rows.
SpectrogramSettings CurrentSpectrogramSettings(const Program& program, double rate, int rows);

// The colour of a level in dB over the set range.
TColor SpectrogramColour(const Program& program, float levelDb);

// Draws column x of the plot (0 at its left edge) from one level per row, bottom
// row first.
void DrawSpectrogramColumn(Program& program, const SpectrogramPlot& plot, int x,
                           std::span<const float> levels);

// The label under the plot: FFT size, window, overlap and hop, and the range.
std::string SpectrogramLabel(const Program& program);

// Samples and columns of the live view since it last started afresh.
std::uint64_t SpectrogramSamplesFed(const Program& program);
std::uint64_t SpectrogramColumnsMade(const Program& program);

// The view's state, made on first use.
SpectrogramState& SpectrogramStateOf(Program& program);
