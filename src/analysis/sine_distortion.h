// Distortion and noise figures of a sine, from its spectrum.
//
// Method:
// - Window: Blackman-Harris (4-term) is the one to use (AnalyseSine takes it);
//   its -92 dB side lobes keep the fundamental out of the noise. Any spectrum
//   can be given to MeasureSineDistortion, with the bins below scaled to its
//   main lobe.
// - Powers: a bin of amplitude a holds a^2 / 2 / B of the signal's power, where B
//   is the window's noise bandwidth in bins, so the bins of a sine's main lobe sum
//   to its power and noise sums to its true power.
// - Fundamental: the highest peak (peak_marker.h), its frequency and level
//   interpolated between bins. Its own power is A^2 / 2 of that level. The bins
//   within FundamentalHalfWidth of its highest bin are left out of the noise:
//   three main-lobe half widths, and at least Size / 512 bins (the rate / 512
//   either side, 94 Hz at 48 kHz). The far side lobes of a sine between bins
//   decay slowly; nearer than that their sum would stand out of 16-bit noise
//   (about 3 dB of SINAD at 65,536 points with only the main lobe's span left out).
// - Harmonics 2 to 10 below half the rate: the power of the bins within the main
//   lobe's half width (MainLobeHalfWidth: 4 bins for Blackman-Harris) of the bin
//   nearest h times the fundamental, less the noise floor's share of those bins.
//   THD = sqrt(sum of harmonic powers / fundamental power), in % and dB.
// - Band of THD+N and SNR: 20 Hz to 20 kHz, or to half the rate when that is
//   lower; bins whose centre lies in it.
// - Noise: the band's bins outside the fundamental's and the harmonics' spans.
//   Their mean power is the noise floor per bin; the noise of the band is that
//   mean over every bin of the band, which fills in the left-out spans.
//   SNR = fundamental power / band noise.
// - THD+N: everything in the band but the fundamental (harmonics, noise, and the
//   noise floor over the fundamental's span) over the fundamental's power, in %
//   and dB.
// - SINAD: the same ratio inverted, in dB, but over 20 Hz to half the rate, the
//   band over which the quantisation limit (6.02 bits + 1.76 dB) is defined: a
//   16-bit sine at 48 kHz would otherwise read 0.8 dB better than 16 bits allow,
//   the noise between 20 and 24 kHz left out.
// - Noise floor: the mean noise power per bin, relative to a full-scale sine's
//   power, in dB. The plotted spectrum's noise sits 10 log10(B) dB above it,
//   since each bin there is scaled to read a sine's amplitude.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/spectrum.h"

inline constexpr double DistortionBandLowHertz = 20.0;
inline constexpr double DistortionBandHighHertz = 20000.0;
inline constexpr int LowestHarmonic = 2;
inline constexpr int HighestHarmonic = 10;

struct HarmonicLevel {
    int Order = 0;
    double Hertz = 0.0;
    double Dbfs = 0.0;        // the level of a sine of the same power
    double RelativeDb = 0.0;  // to the fundamental
};

struct SineDistortion {
    double FundamentalHertz = 0.0;
    double FundamentalDbfs = 0.0;
    std::vector<HarmonicLevel> Harmonics;  // those below half the rate
    double ThdPercent = 0.0;
    double ThdDb = 0.0;
    double ThdNoisePercent = 0.0;
    double ThdNoiseDb = 0.0;
    double SnrDb = 0.0;
    double SinadDb = 0.0;
    double NoiseFloorDbPerBin = 0.0;  // dBFS
    double BandLowHertz = 0.0;
    double BandHighHertz = 0.0;
    double SinadBandHighHertz = 0.0;  // half the rate
};

// The bins left out of the noise on either side of the fundamental's highest bin.
int FundamentalHalfWidth(WindowKind window, int size);

// The figures of the sine in `spectrum`; none when the spectrum has no peak, or
// the fundamental lies outside the band.
std::optional<SineDistortion> MeasureSineDistortion(const Spectrum& spectrum);

// The figures of the first `size` samples, with the Blackman-Harris window.
// Throws std::invalid_argument as ComputeSpectrum does.
std::optional<SineDistortion> AnalyseSine(FftPlanCache& cache, std::span<const double> samples,
                                          double rate, int size);
std::optional<SineDistortion> AnalyseSine(FftPlanCache& cache,
                                          std::span<const std::int16_t> samples, double rate,
                                          int size);
