// The views of the paint box: the scope (with its XY form), the live spectrum and
// the spectrogram, and the analysis settings the two analyser views share. Key V
// cycles the views; the scope is the default.
#pragma once

#include <cstdint>

#include "analysis/window.h"
#include "program/analyser/spectrum_values.h"

enum class ViewKind { Scope, Spectrum, Spectrogram };

struct AnalyserValues {
    ViewKind View = ViewKind::Scope;
    // FFT points, a power of two from 1,024 to 65,536, and the window.
    std::int32_t FftSize = 8192;
    WindowKind FftWindow = WindowKind::Hann;
    // Frequency axis: logarithmic (from 20 Hz) or linear (from 0 Hz) up to half the rate.
    bool LogFrequency = false;
    // Level axis: the top of the shown range and its depth, in dB (dBFS, or dBV once
    // the input is calibrated).
    double TopDb = 0.0;
    double RangeDb = 120.0;
    // The spectrum view's averaging, peak hold and state.
    SpectrumValues SpectrumView;
};
