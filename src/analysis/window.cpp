#include "analysis/window.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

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
    window.Coefficients.resize(static_cast<std::size_t>(size));
    const auto terms = WindowCosineTerms(kind);
    double sum = 0.0;
    double squares = 0.0;
    for (int n = 0; n < size; ++n) {
        double value = 0.0;
        double sign = 1.0;
        for (std::size_t m = 0; m < terms.size(); ++m) {
            value += sign * terms[m] *
                     std::cos(2 * std::numbers::pi * static_cast<double>(m) * n / size);
            sign = -sign;
        }
        window.Coefficients[static_cast<std::size_t>(n)] = value;
        sum += value;
        squares += value * value;
    }
    window.CoherentGain = sum / size;
    window.NoiseBandwidth = size * squares / (sum * sum);
    return window;
}
