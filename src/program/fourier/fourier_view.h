// The Fourier overlay: the samples on screen transformed by the DFT engine and shown
// over the trace as the band-limited frequency curve or as one of three spectra,
// switched on and off by the buttons F-Curve and F-Spect and by the keys A, S, D, F.
#pragma once

#include <cstdint>
#include <memory>

#include "spectrum/csc.h"

struct Program;

// What ToggleFourierView shows for each kind.
enum class FourierKind : std::int32_t {
    FourierCurve = 0,       // the screen's samples rebuilt from mean and harmonics
    SineSpectrum = 1,       // entry j: sine coefficient of harmonic j x 100
    CosineSpectrum = 2,     // entry j: cosine coefficient of harmonic j x 100
    AmplitudeSpectrum = 3,  // entry j: 10 x amplitude of harmonic j, at most 32000
};

struct FourierValues {
    // The DFT engine, made at the first request (its table takes 99,200,000 bytes);
    // null until then, and while the memory cannot be had.
    std::unique_ptr<CscEngine> Csc;
    // The block length the shown overlay was computed from: harmonic j of a spectrum
    // has j periods in this many samples, which the frequency labels need.
    std::int32_t OverlayBlockLength = 0;
};

// The engine, made on first use; null when its memory cannot be had.
CscEngine* FourierEngine(Program& program);

// Switches the overlay off when one is shown; otherwise transforms ScopeBuffer's
// SampleCount samples (the first 20,000 of more) and shows the given kind. Kinds
// outside 0..3, and a screen without samples, change nothing.
void ToggleFourierView(Program& program, std::int32_t kind);

// True in the modes whose screen a Fourier overlay can be laid over: 1, 4 and 8.
bool FourierViewApplies(const Program& program);

// Click of "F-Spect": the amplitude spectrum on or off, in Mode 1, 4 or 8.
void FSButtonClick(Program& program);
// Click of "F-Curve ": the frequency curve on or off, in Mode 1, 4 or 8.
void FCurveButtonClick(Program& program);

// The frequency in Hz written at a labelled tick `offset` samples right of the trace's
// left edge while the overlay is shown. In the spectra it is the frequency of the
// harmonic drawn at that x; for the frequency curve it is offset x omega x pi /
// FrequencyScale, omega being 2 pi over ScreenSeconds (UpdateScreenTiming).
double OverlayLabelHertz(const Program& program, std::int64_t offset, double omega);
