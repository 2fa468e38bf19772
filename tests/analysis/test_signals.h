// Signals for the analysis tests, computed here: sums of sines, white noise,
// 16-bit rounding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

struct Tone {
    double Hertz = 1000.0;
    double Amplitude = 1.0;  // full scale 1.0
    double Phase = 0.0;      // radians
};

inline std::vector<double> Tones(const std::vector<Tone>& tones, double rate, std::size_t count) {
    std::vector<double> x(count, 0.0);
    for (const Tone& tone : tones) {
        for (std::size_t n = 0; n < count; ++n) {
            x[n] += tone.Amplitude *
                    std::sin(2 * std::numbers::pi * tone.Hertz * static_cast<double>(n) / rate +
                             tone.Phase);
        }
    }
    return x;
}

inline void AddWhiteNoise(std::vector<double>& x, double sigma, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (double& v : x) {
        v += noise(generator);
    }
}

// Rounded to 16 bits with 32,768 as full scale, clipped to the 16-bit range.
inline std::vector<std::int16_t> To16Bit(const std::vector<double>& x) {
    std::vector<std::int16_t> out(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double v = std::clamp(std::nearbyint(x[n] * 32768.0), -32768.0, 32767.0);
        out[n] = static_cast<std::int16_t>(v);
    }
    return out;
}
