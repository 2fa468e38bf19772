#include "measure/channel_pair.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/readout_text.h"
#include "measure/signal_measures.h"

namespace {

// The windowed sums of one channel against the fit's three functions (cosine,
// sine, constant), and of its squares.
struct ChannelSums {
    std::array<double, 3> Projection{};
    double Squares = 0.0;
};

// The sums both channels share: the window-weighted products of the fit's
// functions with each other (the normal equations' matrix, symmetric).
struct FitSums {
    std::array<std::array<double, 3>, 3> Gram{};
    ChannelSums Channel1;
    ChannelSums Channel2;
};

// The cosine and sine run at the fundamental and the Hann window is a cosine too:
// each is a phasor turned by a fixed step per sample, set afresh from the angle
// every few hundred samples so the rounding of the turns cannot build up.
constexpr std::size_t ReseedEvery = 256;

FitSums Accumulate(std::span<const std::int16_t> channel1, std::span<const std::int16_t> channel2,
                   double radiansPerSample) {
    FitSums sums;
    const std::size_t count = channel1.size();
    // Angles count from the middle of the screen, so the window is symmetric
    // about it and the fitted phase is that of the middle.
    const double middle = (static_cast<double>(count) - 1.0) / 2.0;
    const double windowStep = 2.0 * std::numbers::pi / static_cast<double>(count);
    const std::complex<double> turn = std::polar(1.0, radiansPerSample);
    const std::complex<double> windowTurn = std::polar(1.0, windowStep);
    std::complex<double> wave;
    std::complex<double> window;
    auto& g = sums.Gram;
    for (std::size_t n = 0; n < count; ++n) {
        if (n % ReseedEvery == 0) {
            const double fromMiddle = static_cast<double>(n) - middle;
            wave = std::polar(1.0, radiansPerSample * fromMiddle);
            window = std::polar(1.0, windowStep * fromMiddle);
        }
        const double w = 0.5 + 0.5 * window.real();
        const double c = wave.real();
        const double s = wave.imag();
        const double wc = w * c;
        const double ws = w * s;
        g[0][0] += wc * c;
        g[0][1] += wc * s;
        g[0][2] += wc;
        g[1][1] += ws * s;
        g[1][2] += ws;
        g[2][2] += w;
        const double x1 = channel1[n];
        const double x2 = channel2[n];
        sums.Channel1.Projection[0] += wc * x1;
        sums.Channel1.Projection[1] += ws * x1;
        sums.Channel1.Projection[2] += w * x1;
        sums.Channel1.Squares += w * x1 * x1;
        sums.Channel2.Projection[0] += wc * x2;
        sums.Channel2.Projection[1] += ws * x2;
        sums.Channel2.Projection[2] += w * x2;
        sums.Channel2.Squares += w * x2 * x2;
        wave *= turn;
        window *= windowTurn;
    }
    g[1][0] = g[0][1];
    g[2][0] = g[0][2];
    g[2][1] = g[1][2];
    return sums;
}

using Matrix = std::array<std::array<double, 3>, 3>;

double Determinant(const Matrix& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The fit's coefficients (cosine, sine, constant) by Cramer's rule; the caller
// has made sure the matrix is far from singular.
std::array<double, 3> Solve(const Matrix& gram, double determinant,
                            const std::array<double, 3>& projection) {
    std::array<double, 3> result{};
    for (std::size_t column = 0; column < 3; ++column) {
        Matrix replaced = gram;
        for (std::size_t row = 0; row < 3; ++row) replaced[row][column] = projection[row];
        result[column] = Determinant(replaced) / determinant;
    }
    return result;
}

// The channel's component at the fundamental as a phasor (a cos + b sin is the
// real part of (a - jb) e^{jθ}), or none when it is silence or not this signal.
std::optional<std::complex<double>> Component(const Matrix& gram, double determinant,
                                              const ChannelSums& sums) {
    const std::array<double, 3> fit = Solve(gram, determinant, sums.Projection);
    const std::complex<double> phasor(fit[0], -fit[1]);
    if (2.0 * std::abs(phasor) < SilentSwing) return std::nullopt;
    // The windowed power of the fitted sinusoid against that of everything that
    // varies (the channel less its windowed mean).
    const double weight = gram[2][2];
    const double varying = sums.Squares - sums.Projection[2] * sums.Projection[2] / weight;
    const double fitted = fit[0] * fit[0] * gram[0][0] + 2.0 * fit[0] * fit[1] * gram[0][1] +
                          fit[1] * fit[1] * gram[1][1];
    if (!(fitted >= 0.1 * varying)) return std::nullopt;
    return phasor;
}

}  // namespace

std::optional<ChannelPair> MeasureChannelPair(std::span<const std::int16_t> channel1,
                                              std::span<const std::int16_t> channel2,
                                              std::optional<double> hertz, double sampleRate) {
    if (!hertz || !(sampleRate > 0.0) || !(*hertz > 0.0) || !(*hertz < sampleRate / 2.0)) {
        return std::nullopt;
    }
    if (channel1.size() != channel2.size()) return std::nullopt;
    const double periods = static_cast<double>(channel1.size()) * *hertz / sampleRate;
    if (periods < 1.0) return std::nullopt;
    const FitSums sums =
        Accumulate(channel1, channel2, 2.0 * std::numbers::pi * *hertz / sampleRate);
    // Near half the sample rate the sine's samples all but vanish and the fit has
    // no unique answer; the determinant, scaled by the window's weight, says so.
    const double determinant = Determinant(sums.Gram);
    const double weight = sums.Gram[2][2];
    if (!(determinant > 1e-9 * weight * weight * weight)) return std::nullopt;
    const auto x1 = Component(sums.Gram, determinant, sums.Channel1);
    const auto x2 = Component(sums.Gram, determinant, sums.Channel2);
    if (!x1 || !x2) return std::nullopt;
    const std::complex<double> cross = *x2 * std::conj(*x1);
    double degrees = std::arg(cross) * 180.0 / std::numbers::pi;
    if (degrees <= -180.0) degrees += 360.0;
    return ChannelPair{degrees, 20.0 * std::log10(std::abs(*x2) / std::abs(*x1))};
}

std::string PhaseText(double degrees) {
    std::string text = DecimalText(degrees, 1);
    if (text == "-180.0") text = "180.0";
    if (text != "0.0" && text.front() != '-') text.insert(0, "+");
    return text + "\u00B0";
}

std::string GainText(double decibels) {
    std::string text = DecimalText(decibels, 2);
    if (text != "0.00" && text.front() != '-') text.insert(0, "+");
    return text + " dB";
}

std::string ChannelReadoutText(const char* label, const std::optional<double>& hertz,
                               const std::optional<SignalLevels>& levels, double voltsPerUnit,
                               int voltDecimals) {
    const auto volts = [&](double units) {
        return levels ? DecimalText(units * voltsPerUnit, voltDecimals) + " v"
                      : std::string(NoValue);
    };
    std::string text = std::string(label) + "  f ";
    text += hertz ? FrequencyText(*hertz) : NoValue;
    text += "  p-p " + volts(levels ? levels->PeakToPeak() : 0.0);
    text += "  rms " + volts(levels ? levels->Rms : 0.0);
    text += "  mean " + volts(levels ? levels->Mean : 0.0);
    return text;
}

std::string PairReadoutText(const std::optional<ChannelPair>& pair) {
    std::string text = "CH2 vs CH1  phase ";
    text += pair ? PhaseText(pair->PhaseDegrees) : NoValue;
    text += "  gain ";
    text += pair ? GainText(pair->GainDb) : NoValue;
    return text;
}
