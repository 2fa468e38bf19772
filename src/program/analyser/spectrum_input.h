// The samples a spectrum is taken of: in the live views the newest FftSize samples
// of the capture, from the spectrum's own ring; in the recorded view FftSize
// samples of the recording centred on the page shown, moved inward at the
// recording's ends so that every sample is a real one (only a recording shorter
// than the FFT is padded with silence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "program/analyser/spectrum_values.h"

struct Program;

struct SpectrumInput {
    std::vector<std::int16_t> Samples;  // FftSize samples, oldest first
    double Rate = 0.0;
    SpectrumInputKey Key;
    std::int64_t FirstSample = 0;  // in the recording, in the recorded view
};

// Appends captured samples to the ring.
void KeepNewestSamples(SpectrumValues& values, const std::int16_t* samples, std::size_t count);

// The input of a spectrum of `size` points now; false when there is no rate to
// take it at.
bool GatherSpectrumInput(const Program& program, int size, SpectrumInput& input);
