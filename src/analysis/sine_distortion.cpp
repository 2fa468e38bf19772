/*
 * Measures how far a sine departs from a pure one, using a single amplitude spectrum. The highest
 * peak becomes the fundamental, and the other bins are summed as power and sorted into harmonics
 * and noise. The mean noise per bin has to be known before the harmonics are totalled, because it
 * is subtracted from them; it also stands in for the noise hidden under the fundamental. Both
 * AnalyseSine overloads compute the spectrum and then take this same path.
 */
#include "analysis/sine_distortion.h"

#include <algorithm>
#include <cmath>

#include "analysis/peak_marker.h"

namespace {

// The factor is 10 because the ratio is one of powers: 0.01 gives -20 dB. Zero has no logarithm
// and gives SilenceDbfs.
double PowerDb(double ratio) {
    return ratio > 0.0 ? 10.0 * std::log10(ratio) : SilenceDbfs;
}

// The bins [First, Last] of the spectrum, clipped to it.
struct BinSpan {
    std::ptrdiff_t First = 0;
    std::ptrdiff_t Last = -1;
};

// The span may reach below bin 0 or past the last bin, so code that indexes with it has to bound
// it, as the harmonic loop does.
BinSpan Around(std::ptrdiff_t centre, int halfWidth) {
    return {centre - halfWidth, centre + halfWidth};
}

bool Contains(const BinSpan& span, std::ptrdiff_t bin) {
    return bin >= span.First && bin <= span.Last;
}

}  // namespace

int FundamentalHalfWidth(WindowKind window, int size) {
    // The second term is rate / 512 in hertz on either side, whatever the size: 128 bins at 65,536
    // points, but only 2 at 1,024, where the lobe term is larger.
    return std::max(3 * MainLobeHalfWidth(window), size / 512);
}

std::optional<SineDistortion> MeasureSineDistortion(const Spectrum& spectrum) {
    const auto peak = FindHighestPeak(spectrum);
    if (!peak) {
        return std::nullopt;
    }
    const double binHertz = spectrum.BinHertz();
    const double nyquist = spectrum.Rate / 2;
    SineDistortion result;
    result.BandLowHertz = DistortionBandLowHertz;
    result.BandHighHertz = std::min(DistortionBandHighHertz, nyquist);
    result.SinadBandHighHertz = nyquist;
    const BinSpan band{static_cast<std::ptrdiff_t>(std::ceil(result.BandLowHertz / binHertz)),
                       static_cast<std::ptrdiff_t>(std::floor(result.BandHighHertz / binHertz))};
    if (peak->Hertz < result.BandLowHertz || peak->Hertz > result.BandHighHertz) {
        return std::nullopt;
    }
    result.FundamentalHertz = peak->Hertz;
    result.FundamentalDbfs = peak->LevelDbfs;
    const double fundamentalPower = peak->Amplitude * peak->Amplitude / 2;

    const auto& a = spectrum.Amplitude;
    // The window spreads one sine over several bins; dividing by the noise bandwidth makes their
    // powers add up to the sine's own, amplitude squared / 2.
    const auto binPower = [&](std::ptrdiff_t k) {
        const double amplitude = a[static_cast<std::size_t>(k)];
        return amplitude * amplitude / 2 / spectrum.NoiseBandwidth;
    };
    const auto lastBin = static_cast<std::ptrdiff_t>(a.size()) - 1;

    const BinSpan fundamental = Around(static_cast<std::ptrdiff_t>(peak->Bin),
                                       FundamentalHalfWidth(spectrum.Window, spectrum.Size));
    std::vector<BinSpan> harmonicSpans;
    for (int order = LowestHarmonic; order <= HighestHarmonic; ++order) {
        const double hertz = order * peak->Hertz;
        if (hertz >= nyquist) {
            break;
        }
        // The interpolated frequency matters here because its error is multiplied by the order: a
        // peak at bin 100.4 has its fifth harmonic at bin 502, not 500.
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(hertz / binHertz));
        harmonicSpans.push_back(Around(centre, MainLobeHalfWidth(spectrum.Window)));
        result.Harmonics.push_back({order, hertz, 0.0, 0.0});
    }

    // The noise: band bins in no span. SINAD's sum runs on to half the rate.
    double noiseSum = 0.0;
    double bandSum = 0.0;
    double sinadSum = 0.0;
    std::ptrdiff_t noiseBins = 0;
    std::ptrdiff_t fundamentalBinsInBand = 0;
    std::ptrdiff_t fundamentalBinsInSinadBand = 0;
    for (std::ptrdiff_t k = band.First; k <= lastBin; ++k) {
        const bool inBand = k <= band.Last;
        if (Contains(fundamental, k)) {
            ++fundamentalBinsInSinadBand;
            if (inBand) {
                ++fundamentalBinsInBand;
            }
            continue;
        }
        const double power = binPower(k);
        sinadSum += power;
        if (!inBand) {
            continue;
        }
        bandSum += power;
        const bool harmonic = std::any_of(harmonicSpans.begin(), harmonicSpans.end(),
                                          [k](const BinSpan& s) { return Contains(s, k); });
        if (!harmonic) {
            noiseSum += power;
            ++noiseBins;
        }
    }
    const double noisePerBin = noiseBins > 0 ? noiseSum / static_cast<double>(noiseBins) : 0.0;
    const auto bandBins = std::max<std::ptrdiff_t>(band.Last - band.First + 1, 0);

    double harmonicSum = 0.0;
    for (std::size_t i = 0; i < harmonicSpans.size(); ++i) {
        double power = 0.0;
        std::ptrdiff_t bins = 0;
        for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(harmonicSpans[i].First, 0);
             k <= std::min(harmonicSpans[i].Last, lastBin); ++k) {
            if (!Contains(fundamental, k)) {
                power += binPower(k);
                ++bins;
            }
        }
        // Takes off the noise lying in the harmonic's bins, so that it does not count as
        // distortion. A harmonic buried in noise can come out negative, hence the limit at 0.
        power = std::max(power - noisePerBin * static_cast<double>(bins), 0.0);
        harmonicSum += power;
        auto& harmonic = result.Harmonics[i];
        // 0.5 is the power of a full-scale sine, 1 squared / 2.
        harmonic.Dbfs = PowerDb(power / 0.5);
        harmonic.RelativeDb = PowerDb(power / fundamentalPower);
    }

    const double thd = std::sqrt(harmonicSum / fundamentalPower);
    result.ThdPercent = 100.0 * thd;
    result.ThdDb = PowerDb(harmonicSum / fundamentalPower);
    // The fundamental's bins were left out of the sums, so the noise in them is estimated from the
    // mean; the harmonics are already in bandSum.
    const double distortionAndNoise =
        bandSum + noisePerBin * static_cast<double>(fundamentalBinsInBand);
    result.ThdNoisePercent = 100.0 * std::sqrt(distortionAndNoise / fundamentalPower);
    result.ThdNoiseDb = PowerDb(distortionAndNoise / fundamentalPower);
    // Negated because the ratio is noise and distortion over signal: 1e-6 gives 60 dB.
    result.SinadDb = -PowerDb(
        (sinadSum + noisePerBin * static_cast<double>(fundamentalBinsInSinadBand)) /
        fundamentalPower);
    result.SnrDb = -PowerDb(noisePerBin * static_cast<double>(bandBins) / fundamentalPower);
    result.NoiseFloorDbPerBin = PowerDb(noisePerBin / 0.5);
    return result;
}

std::optional<SineDistortion> AnalyseSine(FftPlanCache& cache, std::span<const double> samples,
                                          double rate, int size) {
    // Blackman-Harris has very low side lobes, so little of the fundamental leaks into the bins
    // counted as noise.
    return MeasureSineDistortion(
        ComputeSpectrum(cache, samples, rate, size, WindowKind::BlackmanHarris));
}

std::optional<SineDistortion> AnalyseSine(FftPlanCache& cache,
                                          std::span<const std::int16_t> samples, double rate,
                                          int size) {
    return MeasureSineDistortion(
        ComputeSpectrum(cache, samples, rate, size, WindowKind::BlackmanHarris));
}
