// The spectrum of the view now: taken of the input (spectrum_input.h), averaged,
// with its peak hold, marker and distortion figures. A new transform is made only
// when new samples came or the recorded view's page moved; the settings restart
// averaging and peak hold when they change.
#pragma once

#include "program/analyser/spectrum_values.h"

struct Program;

const SpectrumAnalysis& UpdateSpectrumAnalysis(Program& program);

// Clears the peak hold; it starts again from the next spectrum.
void ResetSpectrumPeakHold(Program& program);
