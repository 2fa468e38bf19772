/*
 * Builds the sine/cosine table of the DFT engine and does the work around its sums: folding
 * blocks, rounding samples, the mean term and the split over threads. Angles from CscAngles go
 * through CscBuildColumns into the table, and CscFindMirror then measures how far the finished
 * table keeps the symmetries that CscFoldBlock relies on. Fast double results come with an error
 * bound: the table builder recomputes its open entries at once, while CscRoundSamples only flags
 * them for its caller. The functions keep no state between calls; tables and buffers belong to the
 * caller.
 */
#include "spectrum/csc_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <system_error>
#include <thread>

#include "spectrum/csc_vector.h"

namespace {

using V8d = CscV8d;
using V8f = CscV8f;
using V16f = CscV16f;

constexpr int RowLength = CscEngine::TableRowLength;
constexpr double Ulp53 = 0x1p-53;

// Rows 1..harmonics of eight columns whose angles are given, by the recurrence
// z_i = z_{i-1} * w in double, w = (cos t, sin t). After i steps each part is within
// (i + 1) * 4 ulp(1) of the true value; an entry within twice that of a float rounding
// boundary is computed directly in extended precision instead.
CSC_VECTOR_CLONES
void BuildEightColumns(SinCosEntry* table, int harmonics, const double* angles, int lanes,
                       int column) {
    V8d wc;
    V8d ws;
    for (int j = 0; j < 8; ++j) {
        // A short last group repeats its last angle in the spare lanes, so nothing is read past
        // the angles: with 3 columns left, lanes 3 to 7 hold angle 2.
        const long double t = angles[std::min(j, lanes - 1)];
        wc[j] = static_cast<double>(std::cos(t));
        ws[j] = static_cast<double>(std::sin(t));
    }
    V8d zc = wc;
    V8d zs = ws;
    for (int i = 1; i <= harmonics; ++i) {
        const double margin = (i + 1) * 8 * Ulp53 + 0x1p-60;
        const V8f sinF = __builtin_convertvector(zs, V8f);
        const V8f cosF = __builtin_convertvector(zc, V8f);
        // Conversion to float is monotonic, so when both ends of the margin give the same float,
        // the true value gives it too.
        const auto unsettled = (__builtin_convertvector(zs - margin, V8f) !=
                                __builtin_convertvector(zs + margin, V8f)) |
                               (__builtin_convertvector(zc - margin, V8f) !=
                                __builtin_convertvector(zc + margin, V8f));
        SinCosEntry* out =
            table + static_cast<std::size_t>(i - 1) * RowLength + static_cast<std::size_t>(column);
        // Interleaves the two vectors as Sin, Cos, Sin, Cos, the memory layout of SinCosEntry.
        const V16f entries = __builtin_shufflevector(sinF, cosF, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5,
                                                     13, 6, 14, 7, 15);
        if (lanes == 8) {
            std::memcpy(out, &entries, sizeof entries);
        } else {
            std::memcpy(out, &entries, sizeof(SinCosEntry) * static_cast<std::size_t>(lanes));
        }
        int anyUnsettled = 0;
        for (int j = 0; j < 8; ++j) {
            anyUnsettled |= unsettled[j];
        }
        if (anyUnsettled != 0) {
            for (int j = 0; j < lanes; ++j) {
                if (unsettled[j] != 0) {
                    // The product starts afresh from the stored angle, so it carries none of the
                    // recurrence's accumulated error.
                    const long double angle = static_cast<long double>(i) * angles[j];
                    out[j].Sin = static_cast<float>(std::sin(angle));
                    out[j].Cos = static_cast<float>(std::cos(angle));
                }
            }
        }
        // Both parts need the old pair, so neither may be overwritten before the other is
        // computed.
        const V8d nextC = zc * wc - zs * ws;
        const V8d nextS = zc * ws + zs * wc;
        zc = nextC;
        zs = nextS;
    }
}

// CscRoundSamples, for each instruction set (a function built in clones is called from
// this file only).
CSC_VECTOR_CLONES
void RoundSamples(const double* y, const double* bounds, int n, std::int16_t* out,
                  std::uint8_t* unsettled) {
    for (int k = 0; k < n; ++k) {
        const double value = y[k];
        // Rounding changes only at a half, so the distance to it decides. With a bound of 0.001,
        // 2.4995 lies 0.0005 away and is flagged, while 2.3 lies 0.2 away and is settled.
        unsettled[k] = std::fabs(value - std::floor(value) - 0.5) > bounds[k] ? 0 : 1;
        // The step through int and uint16_t makes large values wrap: 40000 becomes -25536.
        // nearbyint rounds half to even in the default rounding mode.
        out[k] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<int>(std::nearbyint(value))));
    }
}

}  // namespace

void CscAngles(int n, std::vector<double>& angles) {
    const long double step = 2 * std::numbers::pi_v<long double> / n;
    const double stepD = static_cast<double>(step);
    angles.resize(static_cast<std::size_t>(n));
    double t = -std::numbers::pi;
    for (int k = 0; k < n; ++k) {
        angles[static_cast<std::size_t>(k)] = t;
        // Each sum is rounded back to double, so the angles drift slightly from -pi + k * step.
        // Computing them by multiplication would change table entries.
        t = static_cast<double>(static_cast<long double>(t) + stepD);
    }
}

int CscHarmonicCount(int n) {
    // 1000 samples give 318 harmonics; 2000 would give 637 and are held to 620; a single sample
    // gives 0, hence no rows.
    const long long count =
        std::llrint(static_cast<long double>(n) / std::numbers::pi_v<long double>);
    return static_cast<int>(std::min<long long>(count, CscEngine::MaxHarmonics));
}

void CscBuildColumns(SinCosEntry* table, int harmonics, const double* angles, int first, int last) {
    for (int k = first; k < last; k += 8) {
        // Calls for separate column ranges write separate entries, which lets threads share one
        // table.
        BuildEightColumns(table, harmonics, angles + k, std::min(8, last - k), k);
    }
}

void CscFindMirror(const SinCosEntry* table, int harmonics, int n, CscMirror& mirror) {
    // The length is set again only after every check has passed, so an early return leaves folding
    // off.
    mirror.length = 0;
    if (n % 4 != 0 || n < 8) {
        return;
    }
    const int half = n / 2;
    const int quarter = n / 4;
    mirror.rowSlack.assign(static_cast<std::size_t>(harmonics) + 1, 0.0);
    mirror.columnSlack.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<double>& columnSlack = mirror.columnSlack;
    // Each difference of two floats is exact in double or nearly so; the factor covers
    // its rounding and that of the sums.
    constexpr double Widen = 1 + 0x1p-30;
    for (int i = 1; i <= harmonics; ++i) {
        const SinCosEntry* row = table + static_cast<std::size_t>(i - 1) * RowLength;
        // Even rows expect (-Sin, Cos) in the image column and odd rows (Sin, -Cos); with this
        // sign both differences vanish for a perfect match.
        const float sign = i % 2 == 0 ? 1.0F : -1.0F;
        double& rowSlack = mirror.rowSlack[static_cast<std::size_t>(i)];
        // The second fold: column half-k from column k.
        for (int k = 0; k < quarter; ++k) {
            const SinCosEntry& image = row[half - k];
            const double slack = (std::fabs(static_cast<double>(image.Sin) + sign * row[k].Sin) +
                                  std::fabs(static_cast<double>(image.Cos) - sign * row[k].Cos)) *
                                 Widen;
            rowSlack += 2 * slack;
            columnSlack[static_cast<std::size_t>(half - k)] += slack;
        }
        // The first fold: column n-k from column k.
        for (int k = 1; k < half; ++k) {
            const SinCosEntry& image = row[n - k];
            const double slack = (std::fabs(static_cast<double>(image.Sin) + row[k].Sin) +
                                  std::fabs(static_cast<double>(image.Cos) - row[k].Cos)) *
                                 Widen;
            rowSlack += slack;
            columnSlack[static_cast<std::size_t>(n - k)] += slack;
        }
    }
    // Column n-k also inherits what column k got from the second fold.
    for (int k = quarter + 1; k < half; ++k) {
        // For n = 1000, columns 251..499 pass their totals to 749..501. This has to wait until all
        // rows are summed, or partial totals would be added again.
        columnSlack[static_cast<std::size_t>(n - k)] += columnSlack[static_cast<std::size_t>(k)];
    }
    const auto widest = [](const std::vector<double>& slack) {
        return *std::max_element(slack.begin(), slack.end());
    };
    if (widest(mirror.rowSlack) <= MaxMirrorSlack && widest(columnSlack) <= MaxMirrorSlack) {
        mirror.length = n;
    }
}

void CscFoldBlock(const std::int16_t* x, int n, double* even, double* odd) {
    const int half = n / 2;
    const int quarter = n / 4;
    // Columns 0 and n/2 have no partner: x[n] lies past the block, and x[n/2] minus itself would
    // lose the sample.
    const auto u = [&](int k) { return k == 0 || k == half ? x[k] : x[k] - x[n - k]; };
    const auto v = [&](int k) { return k == 0 || k == half ? x[k] : x[k] + x[n - k]; };
    for (int k = 0; k < quarter; ++k) {
        const auto at = 2 * static_cast<std::size_t>(k);
        // For samples 1 to 8, k = 0 pairs x[0] = 1 with x[4] = 5: even gets -4 and 6, odd gets 6
        // and -4.
        even[at] = u(k) - u(half - k);
        even[at + 1] = v(k) + v(half - k);
        odd[at] = u(k) + u(half - k);
        odd[at + 1] = v(k) - v(half - k);
    }
    const auto at = 2 * static_cast<std::size_t>(quarter);
    // Column n/4 is its own image in the second fold, so it is taken once and serves both
    // parities.
    even[at] = odd[at] = u(quarter);
    even[at + 1] = odd[at + 1] = v(quarter);
}

void CscRoundSamples(const double* y, const double* bounds, int n, std::int16_t* out,
                     std::uint8_t* unsettled) {
    RoundSamples(y, bounds, n, out, unsettled);
}

long double CscMeanTerm(const std::int16_t* x, int n) {
    long long sum = 0;
    for (int k = 0; k < n; ++k) {
        sum += x[k];
    }
    // Dividing by n/2 gives twice the mean: samples 1, 2, 3, 4 sum to 10 and give 5. An odd n
    // keeps its half, and n must be above 0.
    const double half = static_cast<double>(static_cast<long double>(n) / 2);
    return static_cast<long double>(static_cast<double>(sum)) / half;
}

int CscMaxParts() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    // CscEngine sizes its scratch by this number and indexes it by part.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

void CscRunOnCores(int count, int minPerThread, const std::function<void(int, int, int)>& work) {
    // A count of 0 still gives one part and an empty range, as when SmoothSamples has a single
    // block.
    const int parts = std::clamp(count / std::max(minPerThread, 1), 1, CscMaxParts());
    if (parts <= 1) {
        work(0, 0, count);
        return;
    }
    auto bound = [&](int part) {
        // Neighbouring parts share a bound, so no item is skipped or done twice: 10 items in 3
        // parts split at 0, 3, 6 and 10. The wide product cannot overflow.
        return static_cast<int>(static_cast<long long>(count) * part / parts);
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(work, part, bound(part), bound(part + 1));
        } catch (const std::system_error&) {
            work(part, bound(part), bound(part + 1));  // no thread to be had: do it here
        }
    }
    work(0, 0, bound(1));
    for (std::thread& helper : helpers) {
        // The work may refer to the caller's local variables, so every helper must finish before
        // this returns.
        helper.join();
    }
}
