// The single-sided spectrum of a block of samples, corrected for its window so
// that a sine reads its true level: a full-scale sine (amplitude 1.0, or 32,768
// in 16-bit samples) reads 1.0, which is 0 dBFS, in every window.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/fft_plan_cache.h"
#include "analysis/window.h"

struct Spectrum {
    double Rate = 0.0;
    int Size = 0;  // FFT points
    WindowKind Window = WindowKind::Hann;
    double CoherentGain = 1.0;
    double NoiseBandwidth = 1.0;  // bins
    // Size / 2 + 1 bins from DC to half the rate: the amplitude of a sine centred
    // on the bin, relative to full scale.
    std::vector<double> Amplitude;

    double BinHertz() const { return Rate / Size; }
    std::size_t BinCount() const { return Amplitude.size(); }
};

// The spectrum of the first `size` samples taken at `rate`; doubles are in full
// scale units (1.0), 16-bit samples are divided by 32,768. Throws
// std::invalid_argument with a message when size is not an FFT size, there are
// fewer samples than that, or the rate is not positive.
Spectrum ComputeSpectrum(FftPlanCache& cache, std::span<const double> samples, double rate,
                         int size, WindowKind window);
Spectrum ComputeSpectrum(FftPlanCache& cache, std::span<const std::int16_t> samples, double rate,
                         int size, WindowKind window);

// Amplitude relative to full scale in dBFS; silence (0) reads the floor -400 dB
// rather than minus infinity.
double AmplitudeToDbfs(double amplitude);
inline constexpr double SilenceDbfs = -400.0;

// Every bin's level in dBFS.
std::vector<double> LevelsDbfs(std::span<const double> amplitude);
