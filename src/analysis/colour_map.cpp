/*
 * Builds the colour table once, then answers lookups by rounding a level to an index into it. The
 * anchors go from sRGB through linear light and XYZ to CIELAB, where BuildTable interpolates
 * between them; NearestLighter brings the points between the two ends back to 8 bits. The entries
 * have to be made in order, because each one sets the lightness floor for the next.
 */
#include "analysis/colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Lab {
    double L = 0.0;
    double A = 0.0;
    double B = 0.0;
};

// viridis at t = 0, 0.1, ..., 1.
constexpr std::array<Rgb, 11> Anchors = {{{0x44, 0x01, 0x54},
                                          {0x48, 0x25, 0x76},
                                          {0x41, 0x44, 0x87},
                                          {0x35, 0x60, 0x8D},
                                          {0x2A, 0x78, 0x8E},
                                          {0x21, 0x90, 0x8C},
                                          {0x22, 0xA8, 0x84},
                                          {0x43, 0xBF, 0x71},
                                          {0x7A, 0xD1, 0x51},
                                          {0xBB, 0xDF, 0x27},
                                          {0xFD, 0xE7, 0x25}}};

// D65 white point of sRGB.
constexpr double WhiteX = 0.95047;
constexpr double WhiteY = 1.0;
constexpr double WhiteZ = 1.08883;

// Undoes the sRGB transfer curve, a straight line near black and a power curve above it: channel
// 10 gives c = 0.039 and takes the line, channel 11 gives 0.043 and takes the power.
double ToLinear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t FromLinear(double linear) {
    // A point mixed in CIELAB can fall outside the sRGB gamut; without the clamp its value would
    // wrap in the cast to 8 bits.
    const double c = std::clamp(linear, 0.0, 1.0);
    const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lrint(v * 255.0));
}

double LabF(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

double LabFInverse(double f) {
    constexpr double delta = 6.0 / 29.0;
    return f > delta ? f * f * f : 3 * delta * delta * (f - 4.0 / 29.0);
}

Lab ToLab(Rgb colour) {
    const double r = ToLinear(colour.R);
    const double g = ToLinear(colour.G);
    const double b = ToLinear(colour.B);
    // Each row sums to its white-point component, so white gives x / WhiteX = 1 and likewise for y
    // and z, hence L = 100 and A = B = 0 apart from rounding.
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = LabF(x / WhiteX);
    const double fy = LabF(y / WhiteY);
    const double fz = LabF(z / WhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Rgb FromLab(const Lab& lab) {
    const double fy = (lab.L + 16) / 116;
    const double x = WhiteX * LabFInverse(fy + lab.A / 500);
    const double y = WhiteY * LabFInverse(fy);
    const double z = WhiteZ * LabFInverse(fy - lab.B / 200);
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return {FromLinear(r), FromLinear(g), FromLinear(b)};
}

// Lightness weighs more than hue here, so the entries do not drift away from the
// line's lightness.
double Distance(const Lab& a, const Lab& b) {
    return std::hypot(4 * (a.L - b.L), a.A - b.A, a.B - b.B);
}

// The 8-bit colour nearest to `target` in CIELAB whose lightness is above `floor`,
// among the rounded colour and its neighbours up to two steps away in each channel:
// rounding to 8 bits alone can make two neighbouring entries equally light.
Rgb NearestLighter(const Lab& target, double floor) {
    const Rgb rounded = FromLab(target);
    Rgb best = rounded;
    // Negative means that no candidate has passed the floor yet. If none does, the plain rounded
    // colour is returned although it is not lighter.
    double bestDistance = -1.0;
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dg = -2; dg <= 2; ++dg) {
            for (int db = -2; db <= 2; ++db) {
                const auto step = [](std::uint8_t c, int d) {
                    return static_cast<std::uint8_t>(std::clamp(c + d, 0, 255));
                };
                const Rgb candidate{step(rounded.R, dr), step(rounded.G, dg), step(rounded.B, db)};
                const Lab lab = ToLab(candidate);
                if (lab.L <= floor) continue;
                const double distance = Distance(lab, target);
                if (bestDistance < 0.0 || distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

std::array<Rgb, ColourMapSize> BuildTable() {
    std::array<Lab, Anchors.size()> labs;
    std::transform(Anchors.begin(), Anchors.end(), labs.begin(), ToLab);
    std::array<Rgb, ColourMapSize> table;
    const double segments = static_cast<double>(Anchors.size() - 1);
    double floor = -1.0;
    for (int i = 0; i < ColourMapSize; ++i) {
        const double position = i * segments / (ColourMapSize - 1);
        // The last entry has position 10, where no segment starts; the limit keeps it in segment 9
        // with w = 1. Entry 128 has position 5.02, so segment 5 and w = 0.02.
        const auto first = std::min(static_cast<std::size_t>(position), Anchors.size() - 2);
        const double w = position - static_cast<double>(first);
        const Lab& a = labs[first];
        const Lab& b = labs[first + 1];
        const Lab target{a.L + (b.L - a.L) * w, a.A + (b.A - a.A) * w, a.B + (b.B - a.B) * w};
        // The ends are the published colours exactly, not their round trip.
        table[static_cast<std::size_t>(i)] =
            i == 0 ? Anchors.front()
                   : (i == ColourMapSize - 1 ? Anchors.back() : NearestLighter(target, floor));
        // Taken from the stored 8-bit colour, not from the target, because rounding shifts the
        // lightness.
        floor = ToLab(table[static_cast<std::size_t>(i)]).L;
    }
    return table;
}

}  // namespace

std::span<const Rgb> ColourMapTable() {
    // Built on the first call, which the language makes thread-safe, and kept until exit, so the
    // returned span stays valid.
    static const std::array<Rgb, ColourMapSize> table = BuildTable();
    return table;
}

Rgb ColourOf(double t) {
    // NaN is tested first because std::clamp would pass it through and it cannot be rounded to an
    // index.
    const double clamped = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    const auto index = static_cast<std::size_t>(std::lrint(clamped * (ColourMapSize - 1)));
    return ColourMapTable()[index];
}

double CieLightness(Rgb colour) {
    return ToLab(colour).L;
}
