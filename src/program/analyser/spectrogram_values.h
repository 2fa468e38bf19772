// The spectrogram view's own values in Program: the overlap of its columns and the
// state it keeps between frames (spectrogram_state.h).
#pragma once

#include <memory>

struct SpectrogramState;

struct SpectrogramValues {
    // Overlap of consecutive columns' blocks, one of SpectrogramOverlaps
    // (spectrogram_columns.h): the hop between columns is FftSize x (1 - overlap).
    double SpectrogramOverlap = 0.75;
    // Made on the view's first use.
    std::shared_ptr<SpectrogramState> Spectrogram;
};
