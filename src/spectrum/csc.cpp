#include "spectrum/csc.h"

#include <algorithm>
#include <new>

#include "spectrum/csc_kernels.h"

namespace {

// Below these sizes a second thread costs more than it saves.
constexpr int MinColumnsPerThread = 512;
constexpr int MinRowWorkPerThread = 2'000'000;  // harmonics x samples per thread
constexpr int MinBlocksPerThread = 4;

}  // namespace

CscEngine::CscEngine()
    : table_(static_cast<SinCosEntry*>(std::calloc(
          static_cast<std::size_t>(MaxHarmonics) * TableRowLength, sizeof(SinCosEntry)))) {
    if (!table_) {
        throw std::bad_alloc();
    }
    scratch_.resize(static_cast<std::size_t>(CscMaxParts()));
    mirror_ = std::make_unique<CscMirror>();
}

CscEngine::~CscEngine() = default;

bool CscEngine::BuildSinCosTable(int n) {
    if (n <= 0) {
        return false;
    }
    n = std::min(n, TableRowLength);
    harmonicCount_ = CscHarmonicCount(n);
    if (n == builtLength_) {
        return true;  // the same entries again
    }
    CscAngles(n, angles_);
    SinCosEntry* table = table_.get();
    const int harmonics = harmonicCount_;
    const double* angles = angles_.data();
    // Columns are independent; split them in multiples of eight.
    const int groups = (n + 7) / 8;
    CscRunOnCores(groups, MinColumnsPerThread / 8, [&](int, int first, int last) {
        CscBuildColumns(table, harmonics, angles, 8 * first, std::min(8 * last, n));
    });
    builtLength_ = n;
    mirror_->length = 0;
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
    CscRunOnCores(harmonics, minRows, [&](int part, int first, int last) {
        CscAnalyseRows(table, &samples, 1, n, first + 1, last + 1, &coefficients, nullptr,
                       scratch_[static_cast<std::size_t>(part)]);
    });
    blockLength_ = n;
    return true;
}

void CscEngine::SynthesiseBlock() {
    const CoefficientPair* coefficients = coefficients_.data();
    const SinCosEntry* table = table_.get();
    const int harmonics = harmonicCount_;
    const int minColumns = std::max(1, MinRowWorkPerThread / std::max(harmonics, 1));
    // Columns are independent: each part synthesises its own range, seen through a
    // table pointer moved to its first column.
    CscRunOnCores(blockLength_, minColumns, [&](int part, int first, int last) {
        std::int16_t* out = synthBuffer_.data() + first;
        CscSynthesise(table + first, harmonics, &coefficients, &meanTerm_, 1, last - first, &out,
                      nullptr, scratch_[static_cast<std::size_t>(part)]);
    });
}

bool CscEngine::SmoothSamples(const std::int16_t* src, std::int16_t* dst, int count) {
    if (count <= 0) {
        return false;
    }
    BuildSinCosTable(SmoothBlockLength);
    const int blocks = (count + SmoothBlockLength - 1) / SmoothBlockLength;
    const int lastStart = (blocks - 1) * SmoothBlockLength;
    const int lastLength = count - lastStart;

    // Every block but the last, spread over the cores in batches that share each pass
    // over the table; each core uses its own scratch.
    const SinCosEntry* table = table_.get();
    const int harmonics = harmonicCount_;
    if (blocks > 1 && mirror_->length != SmoothBlockLength) {
        CscFindMirror(table, harmonics, SmoothBlockLength, *mirror_);
    }
    const CscMirror* mirror = mirror_.get();
    CscRunOnCores(blocks - 1, MinBlocksPerThread, [&](int part, int first, int last) {
        CscScratch& scratch = scratch_[static_cast<std::size_t>(part)];
        std::array<std::array<CoefficientPair, MaxHarmonics + 1>, CscMaxBatch> coefficients{};
        for (int b = first; b < last; b += CscMaxBatch) {
            const int batch = std::min(CscMaxBatch, last - b);
            const std::int16_t* in[CscMaxBatch];
            std::int16_t* out[CscMaxBatch];
            CoefficientPair* coefs[CscMaxBatch];
            long double meanTerms[CscMaxBatch];
            for (int j = 0; j < batch; ++j) {
                in[j] = src + static_cast<std::ptrdiff_t>(b + j) * SmoothBlockLength;
                out[j] = dst + static_cast<std::ptrdiff_t>(b + j) * SmoothBlockLength;
                coefs[j] = coefficients[static_cast<std::size_t>(j)].data();
                meanTerms[j] = CscMeanTerm(in[j], SmoothBlockLength);
            }
            CscAnalyseRows(table, in, batch, SmoothBlockLength, 1, harmonics + 1, coefs, mirror,
                           scratch);
            const CoefficientPair* const* readCoefs = coefs;
            CscSynthesise(table, harmonics, readCoefs, meanTerms, batch, SmoothBlockLength, out,
                          mirror, scratch);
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
        std::copy(previous + lastLength, previous + SmoothBlockLength,
                  synthBuffer_.begin() + lastLength);
    }
    return true;
}
