// Analysis and synthesis sums of the DFT engine.
//
// The fast sums run in double, in whatever order suits the vector registers, and carry
// an error bound against the straightforward sums (one extended-precision addition per
// term, in ascending order, each stored back to double). A coefficient or sample whose
// rounding to an integer the bound settles is taken from the fast sum; any other is
// summed again the straightforward way. Either way the stored 16-bit value is exactly
// that of the straightforward computation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "spectrum/csc_kernels.h"
#include "spectrum/csc_vector.h"

namespace {

using V8d = CscV8d;
using V8f = CscV8f;

constexpr int RowLength = CscEngine::TableRowLength;

// Columns synthesised per pass down the rows, so that the sums of a batch stay in the
// first-level cache.
constexpr int ChunkColumns = 256;

std::int16_t LowBits(long long value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

const SinCosEntry* RowOf(const SinCosEntry* table, int i) {
    return table + static_cast<std::size_t>(i - 1) * RowLength;
}

[[gnu::always_inline]] inline V8d LoadDoubles(const double* p) {
    V8d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Four table entries as {Sin, Cos, Sin, Cos, ...} in double.
[[gnu::always_inline]] inline V8d LoadEntryQuad(const SinCosEntry* p) {
    V8f v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, V8d);
}

// True when every value within bound of value rounds to the same integer (half to even),
// so that value settles the rounding of a result known only to within bound.
bool RoundingSettled(double value, double bound) {
    return std::fabs(value - std::floor(value) - 0.5) > bound;
}

void LiteralRowSums(const SinCosEntry* row, const std::int16_t* x, int n, double& s, double& c) {
    double sinSum = 0;
    double cosSum = 0;
    for (int k = 0; k < n; ++k) {
        const long double sample = x[k];
        sinSum = static_cast<double>(static_cast<long double>(sinSum) + sample * row[k].Sin);
        cosSum = static_cast<double>(static_cast<long double>(cosSum) + sample * row[k].Cos);
    }
    s = sinSum;
    c = cosSum;
}

double LiteralColumn(const SinCosEntry* table, int harmonics, const CoefficientPair* coefficients,
                     long double meanTerm, int k) {
    double y = static_cast<double>(meanTerm / 2);
    for (int i = 1; i <= harmonics; ++i) {
        const SinCosEntry& e = RowOf(table, i)[k];
        const double p =
            static_cast<double>(static_cast<long double>(coefficients[i].SinCoef) * e.Sin);
        const double q =
            static_cast<double>(static_cast<long double>(coefficients[i].CosCoef) * e.Cos);
        y = static_cast<double>((static_cast<long double>(y) + p) + q);
    }
    return y;
}

// Sums of one row against B blocks, their pairs (the value for the sine, the value for the
// cosine) `stride` doubles apart. Acc independent accumulators per block keep the adder
// busy.
template <int B, int Acc>
[[gnu::always_inline]] inline void RowSumsBody(const SinCosEntry* row, const double* paired,
                                               std::size_t stride, int n, double* s, double* c) {
    V8d acc[B][Acc] = {};
    int k = 0;
    for (; k + 4 * Acc <= n; k += 4 * Acc) {
#pragma GCC unroll 4
        for (int a = 0; a < Acc; ++a) {
            const V8d entries = LoadEntryQuad(row + k + 4 * a);
#pragma GCC unroll 4
            for (int b = 0; b < B; ++b) {
                acc[b][a] += entries * LoadDoubles(paired + b * stride +
                                                   2 * static_cast<std::size_t>(k + 4 * a));
            }
        }
    }
    for (int b = 0; b < B; ++b) {
        V8d total = acc[b][0];
        for (int a = 1; a < Acc; ++a) {
            total += acc[b][a];
        }
        double sinSum = (total[0] + total[2]) + (total[4] + total[6]);
        double cosSum = (total[1] + total[3]) + (total[5] + total[7]);
        for (int j = k; j < n; ++j) {
            const double* pair = paired + b * stride + 2 * static_cast<std::size_t>(j);
            sinSum += pair[0] * row[j].Sin;
            cosSum += pair[1] * row[j].Cos;
        }
        s[b] = sinSum;
        c[b] = cosSum;
    }
}

CSC_VECTOR_CLONES
void FastRowSums1(const SinCosEntry* row, const double* paired, std::size_t stride, int n,
                  double* s, double* c) {
    RowSumsBody<1, 2>(row, paired, stride, n, s, c);
}

CSC_VECTOR_CLONES
void FastRowSums4(const SinCosEntry* row, const double* paired, std::size_t stride, int n,
                  double* s, double* c) {
    RowSumsBody<CscMaxBatch, 1>(row, paired, stride, n, s, c);
}

[[gnu::always_inline]] inline V8d PairVector(const CoefficientPair& pair) {
    const double sc = pair.SinCoef;
    const double cc = pair.CosCoef;
    return V8d{sc, cc, sc, cc, sc, cc, sc, cc};
}

// Adds R rows' terms to the sums of columns first..last-1 of B blocks; coef[r * B + b]
// holds block b's pair of row r, repeated across a vector of four entries. Each sum is
// loaded and stored once for all R rows.
template <int B, int R>
[[gnu::always_inline]] inline void AddRows(const SinCosEntry* const* rows, const V8d* coef,
                                           int first, int last, double* paired,
                                           std::size_t stride) {
    int k = first;
    for (; k + 4 <= last; k += 4) {
        V8d entries[R];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            entries[r] = LoadEntryQuad(rows[r] + k);
        }
#pragma GCC unroll 4
        for (int b = 0; b < B; ++b) {
            double* sums = paired + b * stride + 2 * static_cast<std::size_t>(k);
            V8d updated = LoadDoubles(sums);
#pragma GCC unroll 4
            for (int r = 0; r < R; ++r) {
                updated += entries[r] * coef[r * B + b];
            }
            std::memcpy(sums, &updated, sizeof updated);
        }
    }
    for (; k < last; ++k) {
        for (int b = 0; b < B; ++b) {
            double* sums = paired + b * stride + 2 * static_cast<std::size_t>(k);
            for (int r = 0; r < R; ++r) {
                sums[0] += coef[r * B + b][0] * rows[r][k].Sin;
                sums[1] += coef[r * B + b][1] * rows[r][k].Cos;
            }
        }
    }
}

// Per block and column, the sine part and the cosine part of the sum over rows firstRow,
// firstRow + rowStep, ... up to harmonics; four rows at a time, then the rest one by one.
template <int B>
[[gnu::always_inline]] inline void ColumnSumsBody(const SinCosEntry* table, int harmonics,
                                                  int firstRow, int rowStep,
                                                  const CoefficientPair* const* coefficients, int n,
                                                  double* paired, std::size_t stride) {
    constexpr int R = 4;
    for (int b = 0; b < B; ++b) {
        std::fill_n(paired + b * stride, 2 * static_cast<std::size_t>(n), 0.0);
    }
    for (int first = 0; first < n; first += ChunkColumns) {
        const int last = std::min(n, first + ChunkColumns);
        int i = firstRow;
        for (; i + (R - 1) * rowStep <= harmonics; i += R * rowStep) {
            // Plain loops, not a helper function: a function of its own would be built for
            // the plain instruction set and take these wide vectors from a clone built for
            // another, which unoptimised builds do not inline.
            const SinCosEntry* rows[R];
            V8d coef[R * B];
            for (int r = 0; r < R; ++r) {
                rows[r] = RowOf(table, i + r * rowStep);
                for (int b = 0; b < B; ++b) {
                    coef[r * B + b] = PairVector(coefficients[b][i + r * rowStep]);
                }
            }
            AddRows<B, R>(rows, coef, first, last, paired, stride);
        }
        for (; i <= harmonics; i += rowStep) {
            const SinCosEntry* rows[1] = {RowOf(table, i)};
            V8d coef[B];
            for (int b = 0; b < B; ++b) {
                coef[b] = PairVector(coefficients[b][i]);
            }
            AddRows<B, 1>(rows, coef, first, last, paired, stride);
        }
    }
}

CSC_VECTOR_CLONES
void FastColumnSums1(const SinCosEntry* table, int harmonics, int firstRow, int rowStep,
                     const CoefficientPair* const* coefficients, int n, double* paired,
                     std::size_t stride) {
    ColumnSumsBody<1>(table, harmonics, firstRow, rowStep, coefficients, n, paired, stride);
}

CSC_VECTOR_CLONES
void FastColumnSums4(const SinCosEntry* table, int harmonics, int firstRow, int rowStep,
                     const CoefficientPair* const* coefficients, int n, double* paired,
                     std::size_t stride) {
    ColumnSumsBody<CscMaxBatch>(table, harmonics, firstRow, rowStep, coefficients, n, paired,
                                stride);
}

// Column sums of `count` blocks over rows firstRow, firstRow + rowStep, ...
void ColumnSums(const SinCosEntry* table, int harmonics, int firstRow, int rowStep,
                const CoefficientPair* const* coefficients, int count, int n, double* paired,
                std::size_t stride) {
    if (count == CscMaxBatch) {
        FastColumnSums4(table, harmonics, firstRow, rowStep, coefficients, n, paired, stride);
    } else {
        for (int b = 0; b < count; ++b) {
            FastColumnSums1(table, harmonics, firstRow, rowStep, coefficients + b, n,
                            paired + b * stride, stride);
        }
    }
}

}  // namespace

// Every partial sum, of either order, stays within twice the sum of |x_k| (|entry| <= 1),
// and each of the n additions errs by at most 2^-52 of that; the bound is twice the
// difference two such sums can have.
// Folded, a row sums n/4 + 1 values, each an exact sum of up to four samples with signs,
// against columns 0..n/4: the products stay exact, the partial sums within the same sum
// of |x_k|, and there are a quarter as many additions. What the fold changes in the
// sums is at most the largest |x_k| times the row's slack.
void CscAnalyseRows(const SinCosEntry* table, const std::int16_t* const* x, int count, int n,
                    int first, int last, CoefficientPair* const* coefficients,
                    const CscMirror* mirror, CscScratch& scratch) {
    const bool folded = mirror != nullptr && mirror->length == n;
    const int columns = folded ? n / 4 + 1 : n;
    const std::size_t stride = 2 * static_cast<std::size_t>(columns);
    const std::size_t blocks = static_cast<std::size_t>(count);
    scratch.pairedSamples.resize(stride * blocks * (folded ? 2 : 1));
    double* evenPairs = scratch.pairedSamples.data();
    double* oddPairs = folded ? evenPairs + stride * blocks : evenPairs;
    const double half = static_cast<double>(static_cast<long double>(n) / 2);
    double sumBound[CscMaxBatch] = {};
    double mirrorBound[CscMaxBatch] = {};
    for (int b = 0; b < count; ++b) {
        long long absSum = 0;
        int absMax = 0;
        for (int k = 0; k < n; ++k) {
            const int magnitude = std::abs(static_cast<int>(x[b][k]));
            absSum += magnitude;
            absMax = std::max(absMax, magnitude);
        }
        if (folded) {
            CscFoldBlock(x[b], n, evenPairs + b * stride, oddPairs + b * stride);
        } else {
            for (int k = 0; k < n; ++k) {
                evenPairs[b * stride + 2 * static_cast<std::size_t>(k)] = x[b][k];
                evenPairs[b * stride + 2 * static_cast<std::size_t>(k) + 1] = x[b][k];
            }
        }
        sumBound[b] = (n + 8.0) * static_cast<double>(absSum) * 0x1p-49 / half;
        mirrorBound[b] = absMax * (1 + 0x1p-40) / half;
    }
    for (int i = first; i < last; ++i) {
        const SinCosEntry* row = RowOf(table, i);
        const double* paired = i % 2 == 0 ? evenPairs : oddPairs;
        double s[CscMaxBatch];
        double c[CscMaxBatch];
        if (count == CscMaxBatch) {
            FastRowSums4(row, paired, stride, columns, s, c);
        } else {
            for (int b = 0; b < count; ++b) {
                FastRowSums1(row, paired + b * stride, stride, columns, s + b, c + b);
            }
        }
        const double rowSlack = folded ? mirror->rowSlack[static_cast<std::size_t>(i)] : 0.0;
        for (int b = 0; b < count; ++b) {
            const double qs = s[b] / half;
            const double qc = c[b] / half;
            const double bound = sumBound[b] + mirrorBound[b] * rowSlack + 0x1p-40;
            const bool settled = RoundingSettled(qs, bound + std::fabs(qs) * 0x1p-50) &&
                                 RoundingSettled(qc, bound + std::fabs(qc) * 0x1p-50);
            if (settled) {
                // Within the bound of qs, which covers the double division, every value
                // rounds alike: qs rounds as the extended-precision quotient does.
                coefficients[b][i].SinCoef = LowBits(std::llrint(qs));
                coefficients[b][i].CosCoef = LowBits(std::llrint(qc));
                continue;
            }
            LiteralRowSums(row, x[b], n, s[b], c[b]);
            coefficients[b][i].SinCoef =
                LowBits(std::llrint(static_cast<long double>(s[b]) / half));
            coefficients[b][i].CosCoef =
                LowBits(std::llrint(static_cast<long double>(c[b]) / half));
        }
    }
}

// Each sample's partial sums stay within twice the mean term's half plus the sum of all
// |coefficients|; the straightforward sum rounds three times per harmonic, the fast one
// twice, each by at most 2^-52 of that.
// Folded, only columns 0..n/4 are summed, the even and the odd rows apart. Column k there
// is their sum, column n/2-k (k < n/4) the odd rows' sine part less the even rows' and
// the even rows' cosine part less the odd rows', and column n-k (0 < k < n/2) the cosine
// part of column k less its sine part: a few additions more, on partial sums within the
// same magnitude. What the fold changes in a sample is at most the largest
// |coefficient| times the column's slack.
void CscSynthesise(const SinCosEntry* table, int harmonics,
                   const CoefficientPair* const* coefficients, const long double* meanTerms,
                   int count, int n, std::int16_t* const* out, const CscMirror* mirror,
                   CscScratch& scratch) {
    const bool folded = mirror != nullptr && mirror->length == n;
    const int columns = folded ? n / 4 + 1 : n;
    const std::size_t stride = 2 * static_cast<std::size_t>(columns);
    const std::size_t blocks = static_cast<std::size_t>(count);
    scratch.pairedSums.resize(stride * blocks * (folded ? 2 : 1));
    double* evenSums = scratch.pairedSums.data();
    double* oddSums = evenSums + stride * blocks;
    if (folded) {
        ColumnSums(table, harmonics, 2, 2, coefficients, count, columns, evenSums, stride);
        ColumnSums(table, harmonics, 1, 2, coefficients, count, columns, oddSums, stride);
    } else {
        ColumnSums(table, harmonics, 1, 1, coefficients, count, columns, evenSums, stride);
    }
    const int half = n / 2;
    const int quarter = n / 4;
    const auto length = static_cast<std::size_t>(n);
    scratch.samples.resize(length);
    scratch.bounds.resize(length);
    scratch.unsettled.resize(length);
    double* y = scratch.samples.data();
    double* bounds = scratch.bounds.data();
    for (int b = 0; b < count; ++b) {
        const CoefficientPair* coefs = coefficients[b];
        const double start = static_cast<double>(meanTerms[b] / 2);
        double magnitude = std::fabs(start);
        int largest = 0;
        for (int i = 1; i <= harmonics; ++i) {
            const int sinCoef = std::abs(static_cast<int>(coefs[i].SinCoef));
            const int cosCoef = std::abs(static_cast<int>(coefs[i].CosCoef));
            magnitude += sinCoef + cosCoef;
            largest = std::max({largest, sinCoef, cosCoef});
        }
        const double bound = (5.0 * harmonics + 8) * magnitude * 0x1p-50 + 0x1p-40;
        const double* even = evenSums + b * stride;
        const double* odd = oddSums + b * stride;
        if (!folded) {
            for (std::size_t k = 0; k < length; ++k) {
                y[k] = start + (even[2 * k] + even[2 * k + 1]);
                bounds[k] = bound;
            }
        } else {
            // The sine and cosine parts of columns 0..n/2, then the samples.
            scratch.parts.resize(2 * (static_cast<std::size_t>(half) + 1));
            double* sinParts = scratch.parts.data();
            double* cosParts = sinParts + half + 1;
            for (int k = 0; k <= quarter; ++k) {
                const auto at = 2 * static_cast<std::size_t>(k);
                sinParts[k] = even[at] + odd[at];
                cosParts[k] = even[at + 1] + odd[at + 1];
            }
            for (int k = 0; k < quarter; ++k) {
                const auto at = 2 * static_cast<std::size_t>(k);
                sinParts[half - k] = odd[at] - even[at];
                cosParts[half - k] = even[at + 1] - odd[at + 1];
            }
            for (int k = 0; k <= half; ++k) {
                y[k] = start + (sinParts[k] + cosParts[k]);
            }
            for (int k = 1; k < half; ++k) {
                y[n - k] = start + (cosParts[k] - sinParts[k]);
            }
            const double mirrorBound = largest * (1 + 0x1p-40);
            const double* slack = mirror->columnSlack.data();
            for (std::size_t k = 0; k < length; ++k) {
                bounds[k] = bound + mirrorBound * slack[k];
            }
        }
        std::uint8_t* unsettled = scratch.unsettled.data();
        CscRoundSamples(y, bounds, n, out[b], unsettled);
        for (int k = 0; k < n; ++k) {
            if (unsettled[k] != 0) {
                out[b][k] =
                    LowBits(std::llrint(LiteralColumn(table, harmonics, coefs, meanTerms[b], k)));
            }
        }
    }
}
