// The FFT windows of the spectrum: their coefficients and the two figures that
// correct a spectrum for them. Every window here is a sum of cosines,
//   w[n] = a0 - a1 cos(2 pi n / N) + a2 cos(4 pi n / N) - ...,
// taken periodic (DFT-even), so its transform is known in closed form.
#pragma once

#include <span>
#include <string_view>
#include <vector>

enum class WindowKind { Rectangular, Hann, BlackmanHarris, FlatTop };

inline constexpr WindowKind AllWindowKinds[] = {WindowKind::Rectangular, WindowKind::Hann,
                                                WindowKind::BlackmanHarris, WindowKind::FlatTop};

// "Rectangular", "Hann", "Blackman-Harris", "Flat-top".
std::string_view WindowName(WindowKind kind);

// a0, a1, ... of the window's cosine sum: Hann 0.5, 0.5; the 4-term minimum
// Blackman-Harris (-92 dB side lobes); the 5-term flat-top of the HFT/SRS kind
// (about 0.01 dB of scalloping).
std::span<const double> WindowCosineTerms(WindowKind kind);

// Half the width of the main lobe in bins: 1 rectangular, 2 Hann, 4
// Blackman-Harris, 5 flat-top. A sine's power lies within this many bins of it.
int MainLobeHalfWidth(WindowKind kind);

// The window's magnitude response at an offset of `bins` from a sine's frequency,
// in the limit of a long FFT, normalised to the coherent gain at 0 (it reads a0
// there). The peak marker fits it to the bins it measures.
double WindowResponse(WindowKind kind, double bins);

struct Window {
    WindowKind Kind = WindowKind::Hann;
    std::vector<double> Coefficients;
    // The mean of the coefficients: a sine of amplitude A reads A * N * gain / 2
    // in its bin. Dividing by it makes a sine read its true level in every window.
    double CoherentGain = 1.0;
    // Equivalent noise bandwidth in bins: N * sum(w^2) / sum(w)^2. The power of a
    // band summed over its bins is divided by it, so noise reads its true power.
    double NoiseBandwidth = 1.0;
};

// The window of `size` points; size is at least 2.
Window MakeWindow(WindowKind kind, int size);
