#include "samples/middle_edit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace {

// The fade's factor per sample, formed as written so that it is the same double.
constexpr double FadeStep = 1.0 - 0.003;
constexpr double FadeFloor = 0.8;
// How far before B and after E the fade looks for the level it may not exceed.
constexpr std::int64_t PeakReach = 2100;

// Round half to even under the default rounding mode, for |x| < 2^51: adding 1.5 * 2^52
// leaves no bits below the units, so the addition itself rounds, and subtracting gives
// the integer back exactly. Equal to std::nearbyint here, but plain arithmetic that the
// compiler can keep inline and vectorise over a long span.
inline double RoundHalfEven(double x) {
    constexpr double Shift = 6755399441055744.0;  // 1.5 * 2^52
    const double shifted = x + Shift;
    return shifted - Shift;
}

// A rounded product stored into a sample keeps the low 16 bits of the integer.
inline std::int16_t ToSample(double rounded) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(rounded));
}

inline std::int16_t ScaledSample(std::int16_t s, double factor) {
    const double product = s * factor;
    return ToSample(RoundHalfEven(product));
}

inline std::int16_t FadedSample(std::int16_t s, double factor, std::int32_t peak) {
    double v = s * factor;
    if (v < -peak) v = -peak;
    if (v > peak) v = peak;
    return ToSample(RoundHalfEven(v));
}

// Works in groups of eight samples with a fixed count, a shape that the compilers
// turn into vector code at the optimisation level of a normal build.
void ScaleEach(std::span<std::int16_t> samples, double factor) {
    constexpr std::size_t Group = 8;
    std::int16_t* s = samples.data();
    const std::size_t n = samples.size();
    const std::size_t grouped = n - n % Group;
    for (std::size_t k = 0; k < grouped; k += Group) {
        for (std::size_t j = 0; j < Group; ++j) s[k + j] = ScaledSample(s[k + j], factor);
    }
    for (std::size_t k = grouped; k < n; ++k) s[k] = ScaledSample(s[k], factor);
}

// From this many samples on, a table of the results is quicker than the arithmetic.
constexpr std::size_t TableFrom = std::size_t{1} << 18;

// A sample has only 65536 values: over a long span the result for each value is
// worked out once, and every sample is looked up, with exactly the same results.
void ScaleRounded(std::span<std::int16_t> samples, double factor) {
    if (samples.size() < TableFrom) {
        ScaleEach(samples, factor);
        return;
    }
    std::array<std::int16_t, 65536> table;  // indexed by the sample's bit pattern
    for (std::size_t u = 0; u < table.size(); ++u) table[u] = static_cast<std::int16_t>(u);
    ScaleEach(table, factor);
    for (std::int16_t& s : samples) s = table[static_cast<std::uint16_t>(s)];
}

// s x 0.8 rounded, in single precision, which the vector units take four or eight
// at a time. It gives the same integers as the double product: 0.8 s lies at least
// 0.1 from a half (s / 5 has no other fractions), while 0.8f and the float product
// are off by less than 0.003 for any sample. The shift by 1.5 x 2^23 rounds half to
// even as in RoundHalfEven.
inline std::int16_t FourFifths(std::int16_t s) {
    constexpr float Shift = 12582912.0f;  // 1.5 * 2^23
    const float shifted = static_cast<float>(s) * 0.8f + Shift;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(shifted - Shift));
}

// Groups of sixteen with a fixed count, as in ScaleEach, for the vector code.
void ScaleFourFifths(std::span<std::int16_t> samples) {
    constexpr std::size_t Group = 16;
    std::int16_t* s = samples.data();
    const std::size_t n = samples.size();
    const std::size_t grouped = n - n % Group;
    for (std::size_t k = 0; k < grouped; k += Group) {
        for (std::size_t j = 0; j < Group; ++j) s[k + j] = FourFifths(s[k + j]);
    }
    for (std::size_t k = grouped; k < n; ++k) s[k] = FourFifths(s[k]);
}

// Largest |s[k]| for first <= k <= last, 0 for an empty range; |-32768| is 32768.
std::int32_t Peak(std::span<const std::int16_t> samples, std::int64_t first, std::int64_t last) {
    std::int32_t peak = 0;
    for (std::int64_t k = first; k <= last; ++k) {
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(samples[std::size_t(k)])));
    }
    return peak;
}

bool MarksInside(std::span<const std::int16_t> samples, std::int64_t b, std::int64_t e) {
    const auto n = static_cast<std::int64_t>(samples.size());
    return b >= 0 && e >= 0 && b < n && e < n;
}

std::int64_t RoundToIndex(double x) {
    return static_cast<std::int64_t>(RoundHalfEven(x));
}

}  // namespace

bool PressMiddle(std::span<std::int16_t> s, std::int64_t b, std::int64_t e) {
    if (!MarksInside(s, b, e)) return false;
    const auto n = static_cast<std::int64_t>(s.size());
    const std::int64_t d = e - b;
    const std::int64_t i1 = b + RoundToIndex(static_cast<double>(d) * 0.1);
    const std::int64_t i9 = b + RoundToIndex(static_cast<double>(d) * 0.9);
    const std::int32_t peakBefore = Peak(s, std::max<std::int64_t>(b - PeakReach, 0), b);
    const std::int32_t peakAfter = Peak(s, e, std::min(e + PeakReach, n - 1));

    // With b <= e the run stays within b .. e (i1 - b is at most d / 10 + 1/2, so the
    // mirror index never passes b); with e < b it runs at most once, at b and e.
    double f = FadeStep;
    for (std::int64_t k = b; k <= i1; ++k) {
        std::int16_t& front = s[std::size_t(k)];
        front = FadedSample(front, f, peakBefore);
        std::int16_t& back = s[std::size_t(e - (k - b))];
        back = FadedSample(back, f, peakAfter);
        f *= FadeStep;
        if (f < FadeFloor) break;
    }
    // i1 <= i9 only when b <= e, and then b <= i1 and i9 <= e.
    if (i1 <= i9) ScaleRounded(s.subspan(std::size_t(i1), std::size_t(i9 - i1 + 1)), f);
    return true;
}

bool ZeroMiddle(std::span<std::int16_t> s, std::int64_t b, std::int64_t e) {
    if (!MarksInside(s, b, e)) return false;
    if (b <= e) ScaleFourFifths(s.subspan(std::size_t(b), std::size_t(e - b + 1)));
    return true;
}

bool EditMiddle(MiddleEdit kind, std::span<std::int16_t> samples, std::int64_t markBegin,
                std::int64_t markEnd) {
    switch (kind) {
        case MiddleEdit::Press:
            return PressMiddle(samples, markBegin, markEnd);
        case MiddleEdit::Zero:
            return ZeroMiddle(samples, markBegin, markEnd);
    }
    return false;
}
