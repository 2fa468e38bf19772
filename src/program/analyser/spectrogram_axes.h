// The spectrogram's axes and labels: frequency ticks left of the plot, the colour
// scale right of it, and under it the label with the FFT size, window, overlap and
// level range (and, in the recorded view, the page's time span).
#pragma once

#include <string>
#include <vector>

#include "program/analyser/spectrogram_state.h"

struct Program;

struct FrequencyTick {
    double Hertz = 0.0;
    std::string Text;  // "500", "2k", "10k"; empty for an unlabelled tick
};

// The ticks of a frequency axis: on a linear axis every 1, 2 or 5 x 10^n Hz with
// about eight of them; on a logarithmic one 1, 2 and 5 of each decade, the
// decades labelled.
std::vector<FrequencyTick> FrequencyTicks(const FrequencyAxis& axis);

void DrawSpectrogramAxes(Program& program, const SpectrogramPlot& plot);
