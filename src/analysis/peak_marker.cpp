/*
 * Picks the strongest bin and refines it to a frequency and level between bins. FindHighestPeak
 * chooses the bin and hands it to LocatePeak, which turns the ratio to the larger neighbour into
 * an offset through OffsetForRatio, then uses that one offset to correct both frequency and
 * amplitude.
 */
#include "analysis/peak_marker.h"

#include <algorithm>

namespace {

// The ratio of the response one bin further from the sine to the response at
// `offset` bins (0 <= offset <= 0.5): it rises from its value at 0 to 1 at 0.5.
double NeighbourRatio(WindowKind window, double offset) {
    const double centre = WindowResponse(window, offset);
    return centre > 0.0 ? WindowResponse(window, 1.0 - offset) / centre : 1.0;
}

// Inverts NeighbourRatio by bisection, which relies on the ratio rising with the offset; a ratio
// outside its range gives the nearer end. For Hann, a ratio of 0.8 means (1 + d) / (2 - d) = 0.8,
// so d = 1/3.
double OffsetForRatio(WindowKind window, double ratio) {
    double low = 0.0;
    double high = 0.5;
    if (ratio <= NeighbourRatio(window, low)) {
        return low;
    }
    if (ratio >= 1.0) {
        return high;
    }
    // 50 halvings take the offset to well below 1e-12 bins.
    for (int i = 0; i < 50; ++i) {
        const double middle = (low + high) / 2;
        (NeighbourRatio(window, middle) < ratio ? low : high) = middle;
    }
    return (low + high) / 2;
}

}  // namespace

SpectrumPeak LocatePeak(const Spectrum& spectrum, std::size_t bin) {
    const auto& a = spectrum.Amplitude;
    SpectrumPeak peak;
    peak.Bin = bin;
    double offset = 0.0;
    // At either end of the spectrum, or for a zero bin, no ratio can be formed and the offset
    // stays 0, the bin's centre.
    if (bin > 0 && bin + 1 < a.size() && a[bin] > 0.0) {
        const bool above = a[bin + 1] >= a[bin - 1];
        const double ratio = (above ? a[bin + 1] : a[bin - 1]) / a[bin];
        offset = OffsetForRatio(spectrum.Window, ratio) * (above ? 1.0 : -1.0);
    }
    const double response = WindowResponse(spectrum.Window, offset);
    const double atCentre = WindowResponse(spectrum.Window, 0.0);
    peak.Hertz = (static_cast<double>(bin) + offset) * spectrum.BinHertz();
    peak.Amplitude = response > 0.0 ? a[bin] * atCentre / response : a[bin];
    peak.LevelDbfs = AmplitudeToDbfs(peak.Amplitude);
    return peak;
}

std::optional<SpectrumPeak> FindHighestPeak(const Spectrum& spectrum) {
    const auto& a = spectrum.Amplitude;
    const auto margin = static_cast<std::size_t>(MainLobeHalfWidth(spectrum.Window));
    if (a.size() <= 2 * margin + 1) {
        return std::nullopt;
    }
    const auto first = a.begin() + static_cast<std::ptrdiff_t>(margin);
    const auto last = a.end() - static_cast<std::ptrdiff_t>(margin);
    const auto highest = std::max_element(first, last);
    if (!(*highest > 0.0)) {
        return std::nullopt;
    }
    return LocatePeak(spectrum, static_cast<std::size_t>(highest - a.begin()));
}
