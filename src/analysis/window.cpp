#include "analysis/window.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double RectangularTerms[] = {1.0};
constexpr double HannTerms[] = {0.5, 0.5};
constexpr double BlackmanHarrisTerms[] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr double FlatTopTerms[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};

double Sinc(double x) {
    if (std::abs(x) < 1e-12) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

}  // namespace

std::string_view WindowName(WindowKind kind) {
    switch (kind) {
        case WindowKind::Rectangular:
            return "Rectangular";
        case WindowKind::Hann:
            return "Hann";
        case WindowKind::BlackmanHarris:
            return "Blackman-Harris";
        case WindowKind::FlatTop:
            return "Flat-top";
    }
    return "Unknown";
}

std::span<const double> WindowCosineTerms(WindowKind kind) {
    switch (kind) {
        case WindowKind::Rectangular:
            return RectangularTerms;
        case WindowKind::Hann:
            return HannTerms;
        case WindowKind::BlackmanHarris:
            return BlackmanHarrisTerms;
        case WindowKind::FlatTop:
            return FlatTopTerms;
    }
    return RectangularTerms;
}

int MainLobeHalfWidth(WindowKind kind) {
    return static_cast<int>(WindowCosineTerms(kind).size());
}

// Each cosine term of the window shifts a copy of the rectangular window's sinc
// by its index in bins; the alternating signs of the terms cancel those of the
// shifted sincs' phases, so the copies add with positive weights a_m / 2.
double WindowResponse(WindowKind kind, double bins) {
    const auto terms = WindowCosineTerms(kind);
    double sum = terms[0] * Sinc(bins);
    for (std::size_t m = 1; m < terms.size(); ++m) {
        const double shift = static_cast<double>(m);
        sum += terms[m] / 2 * (Sinc(bins - shift) + Sinc(bins + shift));
    }
    return std::abs(sum);
}

Window MakeWindow(WindowKind kind, int size) {
    if (size < 2) {
        throw std::invalid_argument("A window needs at least 2 points, not " +
                                    std::to_string(size) + ".");
    }
    Window window;
    window.Kind = kind;
    const auto points = static_cast<std::size_t>(size);
    window.Coefficients.resize(points);
    const auto terms = WindowCosineTerms(kind);
    // Every term's cosine is one of cos(2 pi k / size): m * n is taken modulo size.
    // The cosines and the window are even about size / 2, so each is worked out for
    // the first half and mirrored. Each cosine of the half is the cosine of a sum of
    // a coarse and a fine angle, from two short tables: a few hundred calls of cos
    // and sin for 65,536 points, within a few units in the last place.
    const std::size_t half = points / 2;
    const auto step = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(half + 1))));
    const auto angle = [size](std::size_t k) {
        return 2 * std::numbers::pi * static_cast<double>(k) / size;
    };
    std::vector<double> fineCos(step);
    std::vector<double> fineSin(step);
    for (std::size_t k = 0; k < step; ++k) {
        fineCos[k] = std::cos(angle(k));
        fineSin[k] = std::sin(angle(k));
    }
    std::vector<double> cosines(half + 1);
    for (std::size_t coarse = 0; coarse <= half; coarse += step) {
        const double c = std::cos(angle(coarse));
        const double s = std::sin(angle(coarse));
        for (std::size_t k = coarse; k <= half && k < coarse + step; ++k) {
            cosines[k] = c * fineCos[k - coarse] - s * fineSin[k - coarse];
        }
    }
    const auto cosineOf = [&](std::size_t k) {
        return k <= half ? cosines[k] : cosines[points - k];
    };
    std::vector<std::size_t> phase(terms.size(), 0);
    for (std::size_t n = 0; n <= half; ++n) {
        double value = 0.0;
        double sign = 1.0;
        for (std::size_t m = 0; m < terms.size(); ++m) {
            value += sign * terms[m] * cosineOf(phase[m]);
            sign = -sign;
            phase[m] += m;
            if (phase[m] >= points) phase[m] -= points;
        }
        window.Coefficients[n] = value;
        if (n > 0) window.Coefficients[points - n] = value;
    }
    double sum = 0.0;
    double squares = 0.0;
    for (const double value : window.Coefficients) {
        sum += value;
        squares += value * value;
    }
    window.CoherentGain = sum / size;
    window.NoiseBandwidth = size * squares / (sum * sum);
    return window;
}
