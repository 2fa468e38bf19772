// The spectrum's marker: its highest peak, located between bins.
//
// Estimator: window-model ratio interpolation. The ratio of the larger neighbour
// to the highest bin is a known function of the sine's offset from that bin,
// given by the window's own response (WindowResponse): for Hann it is
// (1 + d) / (2 - d). The offset is found by bisection on that function, which
// is exact for a single sine apart from the leakage of other components, in
// every window; parabolic or Gaussian fits on the log magnitude only approximate
// it. The level is the highest bin's amplitude divided by the response at that
// offset, which corrects the scalloping loss between bins.
#pragma once

#include <optional>

#include "analysis/spectrum.h"

struct SpectrumPeak {
    double Hertz = 0.0;
    double Amplitude = 0.0;  // relative to full scale
    double LevelDbfs = 0.0;
    std::size_t Bin = 0;  // the highest bin
};

// The sine whose highest bin is `bin` (a local maximum away from DC and half the
// rate), located by the estimator above.
SpectrumPeak LocatePeak(const Spectrum& spectrum, std::size_t bin);

// The highest peak of the spectrum, leaving out the main lobe's width at DC and at
// half the rate, where a peak's neighbours are missing. None for a spectrum with
// no bin above zero in that range.
std::optional<SpectrumPeak> FindHighestPeak(const Spectrum& spectrum);
