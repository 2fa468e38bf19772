#include "spectrum/csc_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

// The fast loops are compiled twice, for plain x86-64 and for AVX2, and the better one
// is chosen when the program starts.
#define CSC_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// The small vector helpers below are internal and always inlined, so the calling
// convention of 32-byte vectors without AVX never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using V4d = double __attribute__((vector_size(32)));
using V4f = float __attribute__((vector_size(16)));
using V8f = float __attribute__((vector_size(32)));

constexpr int RowLength = CscEngine::TableRowLength;
constexpr double Ulp53 = 0x1p-53;

std::int16_t LowBits(long long value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

[[gnu::always_inline]] inline V4d LoadDoubles(const double* p) {
    V4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Two table entries as {Sin, Cos, Sin, Cos} in double.
[[gnu::always_inline]] inline V4d LoadEntryPair(const SinCosEntry* p) {
    V4f v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, V4d);
}

// The straightforward sums of one row: every product of a sample and a float formed in
// extended precision (it is exact), every addition in extended, stored back to double.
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

// The straightforward synthesis of column k.
double LiteralColumn(const SinCosEntry* table, int harmonics, const CoefficientPair* coefficients,
                     long double meanTerm, int k) {
    double y = static_cast<double>(meanTerm / 2);
    for (int i = 1; i <= harmonics; ++i) {
        const SinCosEntry& e = table[static_cast<std::size_t>(i - 1) * RowLength + static_cast<std::size_t>(k)];
        const double p = static_cast<double>(static_cast<long double>(coefficients[i].SinCoef) * e.Sin);
        const double q = static_cast<double>(static_cast<long double>(coefficients[i].CosCoef) * e.Cos);
        y = static_cast<double>((static_cast<long double>(y) + p) + q);
    }
    return y;
}

// True when every value within bound of value rounds to the same integer (half to even),
// so that value settles the rounding of a result known only to within bound.
bool RoundingSettled(double value, double bound) {
    const double distance = std::fabs(value - std::floor(value) - 0.5);
    return distance > bound;
}

CSC_VECTOR_CLONES
void FastRowSums(const SinCosEntry* row, const double* paired, int n, double& s, double& c) {
    V4d acc0 = {0, 0, 0, 0};
    V4d acc1 = acc0;
    V4d acc2 = acc0;
    V4d acc3 = acc0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        acc0 += LoadEntryPair(row + k) * LoadDoubles(paired + 2 * k);
        acc1 += LoadEntryPair(row + k + 2) * LoadDoubles(paired + 2 * k + 4);
        acc2 += LoadEntryPair(row + k + 4) * LoadDoubles(paired + 2 * k + 8);
        acc3 += LoadEntryPair(row + k + 6) * LoadDoubles(paired + 2 * k + 12);
    }
    const V4d acc = (acc0 + acc1) + (acc2 + acc3);
    double sinSum = acc[0] + acc[2];
    double cosSum = acc[1] + acc[3];
    for (; k < n; ++k) {
        sinSum += paired[2 * k] * row[k].Sin;
        cosSum += paired[2 * k] * row[k].Cos;
    }
    s = sinSum;
    c = cosSum;
}

CSC_VECTOR_CLONES
void FastColumnSums(const SinCosEntry* table, int harmonics, const CoefficientPair* coefficients, int n,
                    double* paired) {
    std::fill(paired, paired + 2 * static_cast<std::size_t>(n), 0.0);
    for (int i = 1; i <= harmonics; ++i) {
        const SinCosEntry* row = table + static_cast<std::size_t>(i - 1) * RowLength;
        const double sc = coefficients[i].SinCoef;
        const double cc = coefficients[i].CosCoef;
        const V4d coef = {sc, cc, sc, cc};
        int k = 0;
        for (; k + 2 <= n; k += 2) {
            V4d sums = LoadDoubles(paired + 2 * k) + LoadEntryPair(row + k) * coef;
            std::memcpy(paired + 2 * k, &sums, sizeof sums);
        }
        for (; k < n; ++k) {
            paired[2 * k] += sc * row[k].Sin;
            paired[2 * k + 1] += cc * row[k].Cos;
        }
    }
}

// Rows 1..harmonics of four columns whose angles are given, by the recurrence
// z_i = z_{i-1} * w in double, w = (cos t, sin t). After i steps each part is within
// (i + 1) * 4 ulp(1) of the true value; an entry within twice that of a float rounding
// boundary is computed directly in extended precision instead.
CSC_VECTOR_CLONES
void BuildFourColumns(SinCosEntry* table, int harmonics, const double* angles, int lanes, int column) {
    V4d wc;
    V4d ws;
    for (int j = 0; j < 4; ++j) {
        const long double t = angles[std::min(j, lanes - 1)];
        wc[j] = static_cast<double>(std::cos(t));
        ws[j] = static_cast<double>(std::sin(t));
    }
    V4d zc = wc;
    V4d zs = ws;
    for (int i = 1; i <= harmonics; ++i) {
        const double margin = (i + 1) * 8 * Ulp53 + 0x1p-60;
        const V4f sinF = __builtin_convertvector(zs, V4f);
        const V4f cosF = __builtin_convertvector(zc, V4f);
        const auto unsettled = (__builtin_convertvector(zs - margin, V4f) != __builtin_convertvector(zs + margin, V4f)) |
                               (__builtin_convertvector(zc - margin, V4f) != __builtin_convertvector(zc + margin, V4f));
        SinCosEntry* out = table + static_cast<std::size_t>(i - 1) * RowLength + static_cast<std::size_t>(column);
        const V8f entries = __builtin_shufflevector(sinF, cosF, 0, 4, 1, 5, 2, 6, 3, 7);
        if (lanes == 4) {
            std::memcpy(out, &entries, sizeof entries);
        } else {
            std::memcpy(out, &entries, sizeof(SinCosEntry) * static_cast<std::size_t>(lanes));
        }
        for (int j = 0; j < lanes; ++j) {
            if (unsettled[j] != 0) {
                const long double angle = static_cast<long double>(i) * angles[j];
                out[j].Sin = static_cast<float>(std::sin(angle));
                out[j].Cos = static_cast<float>(std::cos(angle));
            }
        }
        const V4d nextC = zc * wc - zs * ws;
        const V4d nextS = zc * ws + zs * wc;
        zc = nextC;
        zs = nextS;
    }
}

}  // namespace

std::vector<double> CscAngles(int n) {
    const long double step = 2 * std::numbers::pi_v<long double> / n;
    const double stepD = static_cast<double>(step);
    std::vector<double> angles(static_cast<std::size_t>(n));
    double t = -std::numbers::pi;
    for (int k = 0; k < n; ++k) {
        angles[static_cast<std::size_t>(k)] = t;
        t = static_cast<double>(static_cast<long double>(t) + stepD);
    }
    return angles;
}

int CscHarmonicCount(int n) {
    const long long count = std::llrint(static_cast<long double>(n) / std::numbers::pi_v<long double>);
    return static_cast<int>(std::min<long long>(count, CscEngine::MaxHarmonics));
}

void CscBuildColumns(SinCosEntry* table, int harmonics, const double* angles, int first, int last) {
    for (int k = first; k < last; k += 4) {
        BuildFourColumns(table, harmonics, angles + k, std::min(4, last - k), k);
    }
}

long double CscMeanTerm(const std::int16_t* x, int n) {
    long long sum = 0;
    for (int k = 0; k < n; ++k) {
        sum += x[k];
    }
    const double half = static_cast<double>(static_cast<long double>(n) / 2);
    return static_cast<long double>(static_cast<double>(sum)) / half;
}

// Every partial sum, of either order, stays within twice the sum of |x_k| (|entry| <= 1),
// and each of the n additions errs by at most 2^-52 of that; the bound below is twice
// the difference two such sums can have.
void CscAnalyseRows(const SinCosEntry* table, const std::int16_t* x, int n, int first, int last,
                    CoefficientPair* coefficients, CscScratch& scratch) {
    std::vector<double>& paired = scratch.pairedSamples;
    paired.resize(2 * static_cast<std::size_t>(n));
    long long absSum = 0;
    for (int k = 0; k < n; ++k) {
        paired[2 * static_cast<std::size_t>(k)] = x[k];
        paired[2 * static_cast<std::size_t>(k) + 1] = x[k];
        absSum += std::abs(static_cast<int>(x[k]));
    }
    const double half = static_cast<double>(static_cast<long double>(n) / 2);
    const double sumBound = (n + 8.0) * static_cast<double>(absSum) * 0x1p-49;
    auto settle = [&](double fast, double literal, bool useLiteral) -> std::int16_t {
        const long double q = static_cast<long double>(useLiteral ? literal : fast) / half;
        return LowBits(std::llrint(q));
    };
    for (int i = first; i < last; ++i) {
        const SinCosEntry* row = table + static_cast<std::size_t>(i - 1) * RowLength;
        double s = 0;
        double c = 0;
        FastRowSums(row, paired.data(), n, s, c);
        const double qs = s / half;
        const double qc = c / half;
        const bool settled = RoundingSettled(qs, sumBound / half + std::fabs(qs) * 0x1p-50 + 0x1p-40) &&
                             RoundingSettled(qc, sumBound / half + std::fabs(qc) * 0x1p-50 + 0x1p-40);
        double ls = 0;
        double lc = 0;
        if (!settled) {
            LiteralRowSums(row, x, n, ls, lc);
        }
        coefficients[i].SinCoef = settle(s, ls, !settled);
        coefficients[i].CosCoef = settle(c, lc, !settled);
    }
}

// Each sample's partial sums stay within twice the mean term's half plus the sum of all
// |coefficients|; the straightforward sum rounds three times per harmonic, the fast one
// twice, each by at most 2^-52 of that.
void CscSynthesise(const SinCosEntry* table, int harmonics, const CoefficientPair* coefficients,
                   long double meanTerm, int n, std::int16_t* out, CscScratch& scratch) {
    std::vector<double>& paired = scratch.pairedSums;
    paired.resize(2 * static_cast<std::size_t>(n));
    const double start = static_cast<double>(meanTerm / 2);
    double magnitude = std::fabs(start);
    for (int i = 1; i <= harmonics; ++i) {
        magnitude += std::abs(static_cast<int>(coefficients[i].SinCoef)) +
                     std::abs(static_cast<int>(coefficients[i].CosCoef));
    }
    const double bound = (5.0 * harmonics + 8) * magnitude * 0x1p-50 + 0x1p-40;
    FastColumnSums(table, harmonics, coefficients, n, paired.data());
    for (int k = 0; k < n; ++k) {
        const double y = start + (paired[2 * static_cast<std::size_t>(k)] + paired[2 * static_cast<std::size_t>(k) + 1]);
        const double settledY =
            RoundingSettled(y, bound) ? y : LiteralColumn(table, harmonics, coefficients, meanTerm, k);
        out[k] = LowBits(std::llrint(settledY));
    }
}

void CscRunOnCores(int count, int minPerThread, const std::function<void(int, int)>& work) {
    const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
    const int parts = std::clamp(count / std::max(minPerThread, 1), 1, cores);
    if (parts <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p) {
        helpers.emplace_back(work, static_cast<int>(static_cast<long long>(count) * p / parts),
                             static_cast<int>(static_cast<long long>(count) * (p + 1) / parts));
    }
    work(0, static_cast<int>(static_cast<long long>(count) / parts));
    for (std::thread& helper : helpers) {
        helper.join();
    }
}
