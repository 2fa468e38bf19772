// The spectrogram's colour map: levels from the bottom of the shown range (0) to its
// top (1) as colours of steadily rising lightness, from dark violet through blue and
// green to yellow, so that a louder level always reads lighter, also in grey print
// and to colour-blind eyes.
//
// The table is computed here: eleven colours of the viridis map, taken at 0, 0.1,
// ..., 1 of its published definition, joined by straight lines in CIELAB, where equal
// steps look about equally large. The published map's lightness rises steadily, and
// so does every straight line between two of its colours.
#pragma once

#include <cstdint>
#include <span>

struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Entries of the table, for t = 0, 1 / 255, ..., 1.
inline constexpr int ColourMapSize = 256;

// The whole table, darkest first.
std::span<const Rgb> ColourMapTable();

// The colour of t, clamped to 0..1 (a NaN reads 0).
Rgb ColourOf(double t);

// CIE L* (0 black to 100 white) of an sRGB colour.
double CieLightness(Rgb colour);
