// The text beside the spectrum: the settings it was taken with, the marker of its
// highest peak, and the distortion and noise figures of the sine it holds.
#pragma once

#include <string>
#include <vector>

#include "program/analyser/analyser_level_unit.h"
#include "program/analyser/spectrum_values.h"

struct Program;

// "8192 pt  Hann  exp 8  hold", and "  recording" in the recorded view.
std::string SpectrumSettingsLine(const Program& program, const SpectrumAnalysis& analysis);

// "Marker 1000.00 Hz  -6.02 dBFS", then the fundamental, THD, THD+N, SNR, SINAD and
// the noise floor; "No sine in 20 Hz - 20 kHz" without figures.
std::vector<std::string> SpectrumReadoutLines(const SpectrumAnalysis& analysis,
                                              const LevelUnit& unit);
