#pragma once

// The DFT engine written down directly, one sine and one cosine in extended precision per
// table entry and one extended-precision addition per term, in the order the sums are
// defined. Slow; it is the reference the fast engine must match bit for bit. It keeps a
// table when the same length comes again (the entries would be the same). It checks
// no limits: callers keep 1 <= n <= TableRowLength.

#include <array>
#include <cstdint>
#include <memory>

#include "spectrum/csc.h"

class LiteralCsc {
  public:
    LiteralCsc();

    void BuildSinCosTable(int n);
    void AnalyseBlock(const std::int16_t* samples, int n);
    void SynthesiseBlock();
    void SmoothSamples(const std::int16_t* src, std::int16_t* dst, int count);

    const SinCosEntry& Entry(int i, int k) const {
        return table_[static_cast<std::size_t>(i - 1) * CscEngine::TableRowLength +
                      static_cast<std::size_t>(k)];
    }

    int harmonicCount = 0;
    std::array<CoefficientPair, CscEngine::MaxHarmonics + 1> coefficients{};
    long double meanTerm = 0;
    int blockLength = 0;
    std::array<std::int16_t, CscEngine::SynthBufferLength> synthBuffer{};

  private:
    SinCosEntry& At(int i, int k) {
        return table_[static_cast<std::size_t>(i - 1) * CscEngine::TableRowLength +
                      static_cast<std::size_t>(k)];
    }

    struct FreeDeleter {
        void operator()(SinCosEntry* p) const;
    };
    std::unique_ptr<SinCosEntry[], FreeDeleter> table_;
    int builtLength_ = 0;
};
