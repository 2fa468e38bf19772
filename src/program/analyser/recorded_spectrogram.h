// The spectrogram of the recorded view: the page on screen shows the columns of the
// recording's samples in that span. Pixel x of the plot stands for the samples
// x x SamplesPerPixel to (x + 1) x SamplesPerPixel - 1 of the page, as on the
// scope's trace, and shows the highest level of each row among the columns whose
// middle lies in that span, or the column whose middle is nearest when none does.
// Columns are made from the recording as pages first need them and kept, so paging
// back and forth computes each column once.
#pragma once

#include <cstdint>
#include <span>

#include "program/analyser/spectrogram_state.h"

struct Program;

// The samples of the recording the recorded view shows.
std::span<const std::int16_t> ShownRecording(const Program& program);

// The first sample of the page on screen.
std::int64_t FirstShownSample(const Program& program);

// The levels of recorded column k (one per row); empty when the recording has no
// such column.
std::span<const float> RecordedColumn(Program& program, std::uint64_t k);

void DrawRecordedPage(Program& program, const SpectrogramPlot& plot);
