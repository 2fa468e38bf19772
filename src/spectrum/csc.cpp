#include "spectrum/csc.h"

#include "spectrum/csc_kernels.h"

#include <algorithm>
#include <new>

namespace {

// Below these sizes a second thread costs more than it saves.
constexpr int MinColumnsPerThread = 512;
constexpr int MinRowWorkPerThread = 2'000'000;  // harmonics x samples
constexpr int MinBlocksPerThread = 4;

}  // namespace

CscEngine::CscEngine()
    : table_(static_cast<SinCosEntry*>(
          std::calloc(static_cast<std::size_t>(MaxHarmonics) * TableRowLength, sizeof(SinCosEntry)))) {
    if (!table_) {
        throw std::bad_alloc();
    }
}

bool CscEngine::BuildSinCosTable(int n) {
    if (n <= 0) {
        return false;
    }
    n = std::min(n, TableRowLength);
    harmonicCount_ = CscHarmonicCount(n);
    if (n == builtLength_) {
        return true;  // the same entries again
    }
    const std::vector<double> angles = CscAngles(n);
    SinCosEntry* table = table_.get();
    const int harmonics = harmonicCount_;
    // Columns are independent; split them in multiples of four.
    const int groups = (n + 3) / 4;
    CscRunOnCores(groups, MinColumnsPerThread / 4, [&](int first, int last) {
        CscBuildColumns(table, harmonics, angles.data(), 4 * first, std::min(4 * last, n));
    });
    builtLength_ = n;
    return true;
}

bool CscEngine::AnalyseBlock(const std::int16_t* samples, int n) {
    if (n <= 0) {
        return false;
    }
    n = std::min(n, TableRowLength);
    const int harmonics = harmonicCount_;
    meanTerm_ = CscMeanTerm(samples, n);
    const SinCosEntry* table = table_.get();
    CoefficientPair* coefficients = coefficients_.data();
    const int minRows = std::max(1, MinRowWorkPerThread / n);
    CscRunOnCores(harmonics, minRows, [&](int first, int last) {
        CscScratch scratch;
        CscAnalyseRows(table, samples, n, first + 1, last + 1, coefficients, scratch);
    });
    blockLength_ = n;
    return true;
}

void CscEngine::SynthesiseBlock() {
    CscScratch scratch;
    CscSynthesise(table_.get(), harmonicCount_, coefficients_.data(), meanTerm_, blockLength_,
                  synthBuffer_.data(), scratch);
}

bool CscEngine::SmoothSamples(const std::int16_t* src, std::int16_t* dst, int count) {
    if (count <= 0) {
        return false;
    }
    BuildSinCosTable(SmoothBlockLength);
    const int blocks = (count + SmoothBlockLength - 1) / SmoothBlockLength;
    const int lastStart = (blocks - 1) * SmoothBlockLength;
    const int lastLength = count - lastStart;

    // Every block but the last, spread over the cores; each uses its own scratch.
    const SinCosEntry* table = table_.get();
    const int harmonics = harmonicCount_;
    CscRunOnCores(blocks - 1, MinBlocksPerThread, [&](int first, int last) {
        CscScratch scratch;
        std::array<CoefficientPair, MaxHarmonics + 1> coefficients{};
        for (int b = first; b < last; ++b) {
            const std::int16_t* in = src + static_cast<std::ptrdiff_t>(b) * SmoothBlockLength;
            std::int16_t* out = dst + static_cast<std::ptrdiff_t>(b) * SmoothBlockLength;
            const long double meanTerm = CscMeanTerm(in, SmoothBlockLength);
            CscAnalyseRows(table, in, SmoothBlockLength, 1, harmonics + 1, coefficients.data(), scratch);
            CscSynthesise(table, harmonics, coefficients.data(), meanTerm, SmoothBlockLength, out, scratch);
        }
    });

    // The last block goes through the engine's own state, which it leaves as a run of
    // the blocks in order would: a short last block overwrites only the start of
    // SynthBuffer, the rest still holds the previous block's synthesis.
    AnalyseBlock(src + lastStart, lastLength);
    SynthesiseBlock();
    std::copy_n(synthBuffer_.begin(), lastLength, dst + lastStart);
    if (blocks > 1 && lastLength < SmoothBlockLength) {
        const std::int16_t* previous = dst + (lastStart - SmoothBlockLength);
        std::copy(previous + lastLength, previous + SmoothBlockLength, synthBuffer_.begin() + lastLength);
    }
    return true;
}
