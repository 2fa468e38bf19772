/*
 * Smooths 16-bit sound block by block: each block is reduced to its mean and a limited number of
 * sine and cosine coefficients, then rebuilt from them. The steps share state, so the order is
 * fixed: the table sets the harmonic count, the analysis fills the coefficients and block length,
 * and the synthesis reads them all. Sums are formed in long double and narrowed to double at each
 * step, so regrouping them can change the results.
 */
#include "spectrum/csc_literal.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Rounds to an integer, then keeps the low 16 bits, so a value out of range wraps instead of
// stopping at the limit: 40000 becomes -25536.
std::int16_t StoredAsInt16(long double value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(std::llrint(value)));
}

}  // namespace

// The table comes from calloc, so it must go back through free, not delete.
void LiteralCsc::FreeDeleter::operator()(SinCosEntry* p) const {
    std::free(p);
}

LiteralCsc::LiteralCsc()
    : table_(static_cast<SinCosEntry*>(
          std::calloc(static_cast<std::size_t>(CscEngine::MaxHarmonics) * CscEngine::TableRowLength,
                      sizeof(SinCosEntry)))) {}

void LiteralCsc::BuildSinCosTable(int n) {
    const long double pi = std::numbers::pi_v<long double>;
    // About n / pi harmonics, up to the table's limit: a length of 100 gives 31.83, so 32.
    harmonicCount = static_cast<int>(std::llrint(static_cast<long double>(n) / pi));
    if (harmonicCount > CscEngine::MaxHarmonics) {
        harmonicCount = CscEngine::MaxHarmonics;
    }
    if (n == builtLength_) {
        return;  // the same length gives the same entries; only the time is saved
    }
    builtLength_ = n;
    const double step = static_cast<double>(2 * pi / n);
    // The angle starts at -pi and grows by repeated addition, so rounding error builds up along
    // the row; computing it afresh from k would give slightly different entries.
    double t = -std::numbers::pi;
    for (int k = 0; k < n; ++k) {
        for (int i = 1; i <= harmonicCount; ++i) {
            const long double angle = static_cast<long double>(i) * t;
            At(i, k).Sin = static_cast<float>(std::sin(angle));
            At(i, k).Cos = static_cast<float>(std::cos(angle));
        }
        t = static_cast<double>(static_cast<long double>(t) + step);
    }
}

void LiteralCsc::AnalyseBlock(const std::int16_t* samples, int n) {
    const double half = static_cast<double>(static_cast<long double>(n) / 2);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        sum = static_cast<double>(static_cast<long double>(sum) + samples[k]);
    }
    // Dividing by half the length gives twice the mean, which the synthesis halves again: 10, 20,
    // 30, 40 sum to 100, over 2 is 50, for a mean of 25.
    meanTerm = static_cast<long double>(sum) / half;
    for (int i = 1; i <= harmonicCount; ++i) {
        double s = 0;
        double c = 0;
        for (int k = 0; k < n; ++k) {
            const long double x = samples[k];
            s = static_cast<double>(static_cast<long double>(s) +
                                    x * static_cast<long double>(Entry(i, k).Sin));
            c = static_cast<double>(static_cast<long double>(c) +
                                    x * static_cast<long double>(Entry(i, k).Cos));
        }
        // The coefficients are rounded to whole numbers here, so the rebuilt block carries that
        // loss.
        coefficients[i].SinCoef = StoredAsInt16(static_cast<long double>(s) / half);
        coefficients[i].CosCoef = StoredAsInt16(static_cast<long double>(c) / half);
    }
    blockLength = n;
}

void LiteralCsc::SynthesiseBlock() {
    for (int k = 0; k < blockLength; ++k) {
        double y = static_cast<double>(meanTerm / 2);
        for (int i = 1; i <= harmonicCount; ++i) {
            const double p = static_cast<double>(static_cast<long double>(coefficients[i].SinCoef) *
                                                 Entry(i, k).Sin);
            const double q = static_cast<double>(static_cast<long double>(coefficients[i].CosCoef) *
                                                 Entry(i, k).Cos);
            y = static_cast<double>((static_cast<long double>(y) + p) + q);
        }
        synthBuffer[static_cast<std::size_t>(k)] = StoredAsInt16(y);
    }
}

void LiteralCsc::SmoothSamples(const std::int16_t* src, std::int16_t* dst, int count) {
    BuildSinCosTable(CscEngine::SmoothBlockLength);
    int pos = 0;
    int len = CscEngine::SmoothBlockLength;
    do {
        // The last block shrinks to what is left, which brings pos exactly to count and ends the
        // loop.
        if (pos + len >= count) {
            len = count - pos;
        }
        AnalyseBlock(src + pos, len);
        SynthesiseBlock();
        // The block has been read in full before this copy, so src and dst may be the same buffer.
        for (int k = 0; k < len; ++k) {
            dst[pos + k] = synthBuffer[static_cast<std::size_t>(k)];
        }
        pos += len;
    } while (pos < count);
}
