/*
 * Computes amplitude spectra from real samples and converts amplitudes to dBFS. Both
 * ComputeSpectrum overloads go through the one template and differ only in the scale that brings
 * their samples to full scale 1.0. The template checks its arguments, writes the windowed samples
 * into the cached plan's input, runs the plan and scales the output magnitudes by the window's
 * gain. The gain and noise bandwidth travel with the result, so later measurements need not look
 * up the window again.
 */
#include "analysis/spectrum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

template <typename Sample>
Spectrum Compute(FftPlanCache& cache, std::span<const Sample> samples, double scale, double rate,
                 int size, WindowKind kind) {
    // Written as a negation so that a NaN rate is rejected too.
    if (!(rate > 0.0)) {
        throw std::invalid_argument("The sample rate must be positive.");
    }
    FftPlan& plan = cache.Plan(size);
    if (samples.size() < static_cast<std::size_t>(size)) {
        throw std::invalid_argument("A spectrum of " + std::to_string(size) + " points needs " +
                                    std::to_string(size) + " samples, not " +
                                    std::to_string(samples.size()) + ".");
    }
    const Window& window = cache.WindowOf(kind, size);
    const auto input = plan.Input();
    for (std::size_t n = 0; n < input.size(); ++n) {
        // Scaling happens here, before the transform: a 16-bit sample of 16384 enters as 0.5 times
        // its window coefficient.
        input[n] = static_cast<double>(samples[n]) * scale * window.Coefficients[n];
    }
    plan.Execute();

    Spectrum spectrum;
    spectrum.Rate = rate;
    spectrum.Size = size;
    spectrum.Window = kind;
    spectrum.CoherentGain = window.CoherentGain;
    spectrum.NoiseBandwidth = window.NoiseBandwidth;
    const auto output = plan.Output();
    spectrum.Amplitude.resize(output.size());
    // A sine of amplitude A puts A * N * gain / 2 in each of its two mirrored
    // bins; the single-sided spectrum folds them, DC and half the rate have none.
    const double toAmplitude = 2.0 / (size * window.CoherentGain);
    const std::size_t bins = output.size();
    for (std::size_t k = 0; k < bins; ++k) {
        // The bins are far from overflow: no need for hypot's care (or its cost).
        const double re = output[k].real();
        const double im = output[k].imag();
        spectrum.Amplitude[k] = std::sqrt(re * re + im * im) * toAmplitude;
    }
    // A constant input c sums to c * N * gain in bin 0, which toAmplitude turns into 2c; halving
    // gives c back. The last bin, at half the rate, is its own mirror image in the same way.
    spectrum.Amplitude.front() *= 0.5;
    spectrum.Amplitude.back() *= 0.5;
    return spectrum;
}

}  // namespace

Spectrum ComputeSpectrum(FftPlanCache& cache, std::span<const double> samples, double rate,
                         int size, WindowKind window) {
    return Compute(cache, samples, 1.0, rate, size, window);
}

Spectrum ComputeSpectrum(FftPlanCache& cache, std::span<const std::int16_t> samples, double rate,
                         int size, WindowKind window) {
    return Compute(cache, samples, 1.0 / 32768.0, rate, size, window);
}

double AmplitudeToDbfs(double amplitude) {
    // An amplitude of 0.5 reads about -6.02 dBFS. Anything below 1e-20 is raised to the floor, and
    // the test keeps zero, negative and NaN values away from log10.
    return amplitude > 0.0 ? std::max(20.0 * std::log10(amplitude), SilenceDbfs) : SilenceDbfs;
}

std::vector<double> LevelsDbfs(std::span<const double> amplitude) {
    std::vector<double> levels(amplitude.size());
    for (std::size_t k = 0; k < amplitude.size(); ++k) {
        levels[k] = AmplitudeToDbfs(amplitude[k]);
    }
    return levels;
}
