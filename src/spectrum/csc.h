#pragma once

// The DFT engine: a truncated Fourier series of a block of 16-bit samples by direct
// summation against a precomputed sine/cosine table, and the block rebuilt from that
// series. There is no FFT: every coefficient is a plain sum over the whole block.
//
// Results are bit for bit those of the straightforward computation (every table entry
// the float rounding of an extended-precision sine or cosine, double accumulators whose
// additions are carried out in extended precision, coefficients and samples rounded half
// to even and kept in their low 16 bits). The engine reaches them much faster:
//   - table entries come from an angle-addition recurrence in double with a proven error
//     bound; an entry whose float rounding the bound cannot settle is computed directly;
//   - analysis and synthesis sum in double, in any order, and carry an error bound; only
//     a coefficient or sample whose rounding the bound cannot settle is summed again
//     exactly in the original order and precision;
//   - SmoothSamples folds each block over the symmetries of its table (column n-k mirrors
//     column k, and column n/2-k mirrors it once more, with signs by the row's parity), so
//     its sums run over a quarter of the columns; the bounds widen by what the rounded
//     table entries get wrong about those symmetries;
//   - a table is rebuilt only when a different block length is asked for;
//   - the table's columns, a long block's harmonics and samples, and SmoothSamples's
//     blocks are spread over the processor's cores; every result is computed whole by
//     one thread, so nothing depends on the number of cores.
//
// Limits (the straightforward computation has none and would overrun or divide by 0):
//   - a block longer than TableRowLength samples is cut to its first TableRowLength
//     samples: BuildSinCosTable builds the table for TableRowLength, AnalyseBlock
//     transforms the first TableRowLength samples and BlockLength becomes TableRowLength;
//   - a block of 0 (or a negative number of) samples is refused: the call returns false
//     and changes no state, no output buffer and no table entry;
//   - coefficients and synthesised samples outside -32768..32767 wrap: the rounded value
//     keeps its low 16 bits (a full-scale square wave's fundamental is 4/pi times its
//     amplitude and wraps).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

struct CscScratch;
struct CscMirror;

struct SinCosEntry {
    float Sin;
    float Cos;
};

struct CoefficientPair {
    std::int16_t SinCoef;
    std::int16_t CosCoef;
};

class CscEngine {
  public:
    static constexpr int MaxHarmonics = 620;
    static constexpr int TableRowLength = 20000;
    static constexpr int SmoothBlockLength = 1000;
    static constexpr int SynthBufferLength = TableRowLength + 2;

    CscEngine();
    ~CscEngine();
    CscEngine(const CscEngine&) = delete;
    CscEngine& operator=(const CscEngine&) = delete;

    // Sets HarmonicCount = Round(n / pi), at most MaxHarmonics, and fills rows
    // 1..HarmonicCount, columns 0..n-1 of the table. Returns false (and changes
    // nothing) for n <= 0; n above TableRowLength builds for TableRowLength.
    bool BuildSinCosTable(int n);

    // Sets MeanTerm, Coefficients[1..HarmonicCount] and BlockLength from samples[0..n-1]
    // against the table as it stands (normally built for the same n). Returns false (and
    // changes nothing) for n <= 0; n above TableRowLength transforms the first
    // TableRowLength samples.
    bool AnalyseBlock(const std::int16_t* samples, int n);

    // Writes SynthBuffer[0..BlockLength-1] from MeanTerm, Coefficients and the table.
    void SynthesiseBlock();

    // Writes the smoothed copy of src[0..count-1] into dst[0..count-1]: blocks of
    // SmoothBlockLength samples (the last one may be shorter and still uses the table of
    // SmoothBlockLength) replaced by their mean and first harmonics. src and dst are the
    // same buffer or do not overlap. Returns false (and changes nothing) for count <= 0.
    // Afterwards the engine's state is what the last block left, as if the blocks had run
    // one after another.
    bool SmoothSamples(const std::int16_t* src, std::int16_t* dst, int count);

    // Row i (1..MaxHarmonics), column k (0..TableRowLength-1).
    const SinCosEntry& SinCosTable(int i, int k) const {
        return table_[static_cast<std::size_t>(i - 1) * TableRowLength +
                      static_cast<std::size_t>(k)];
    }
    int HarmonicCount() const { return harmonicCount_; }
    // Entry i holds harmonic i (1..MaxHarmonics); entry 0 is unused and stays zero.
    const std::array<CoefficientPair, MaxHarmonics + 1>& Coefficients() const {
        return coefficients_;
    }
    long double MeanTerm() const { return meanTerm_; }
    int BlockLength() const { return blockLength_; }
    std::span<std::int16_t, SynthBufferLength> SynthBuffer() { return synthBuffer_; }
    std::span<const std::int16_t, SynthBufferLength> SynthBuffer() const { return synthBuffer_; }

  private:
    struct FreeDeleter {
        void operator()(SinCosEntry* p) const { std::free(p); }
    };

    SinCosEntry* Row(int i) {
        return table_.get() + static_cast<std::size_t>(i - 1) * TableRowLength;
    }
    const SinCosEntry* Row(int i) const {
        return table_.get() + static_cast<std::size_t>(i - 1) * TableRowLength;
    }

    // The full table, zero-filled pages from the system: a page costs memory only once a
    // build writes to it.
    std::unique_ptr<SinCosEntry[], FreeDeleter> table_;
    int builtLength_ = 0;
    std::vector<double> angles_;
    // Working memory of each thread, kept between calls.
    std::vector<CscScratch> scratch_;
    // How far the table for SmoothBlockLength keeps its symmetries; found again after
    // each build.
    std::unique_ptr<CscMirror> mirror_;
    int harmonicCount_ = 0;
    std::array<CoefficientPair, MaxHarmonics + 1> coefficients_{};
    long double meanTerm_ = 0;
    int blockLength_ = 0;
    std::array<std::int16_t, SynthBufferLength> synthBuffer_{};
};
