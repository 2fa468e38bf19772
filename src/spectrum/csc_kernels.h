#pragma once

// The inner loops of the DFT engine. Each fast loop is paired with the straightforward
// loop it stands in for; the fast one reports, through an error bound, which results it
// could not settle, and those are computed again by the straightforward loop.

#include <cstdint>
#include <functional>
#include <vector>

#include "spectrum/csc.h"

// The most blocks analysed or synthesised together, sharing each pass over the table.
constexpr int CscMaxBatch = 4;

// Scratch memory of one thread's analysis and synthesis.
struct CscScratch {
    // Per block and column: the value for the sine and the value for the cosine, as
    // doubles (every sample twice, or a block folded over a mirror).
    std::vector<double> pairedSamples;
    std::vector<double> pairedSums;     // per block and column: sine part, cosine part
};

// A table of even length n is nearly mirrored about its middle column: column n-k holds
// (-Sin, Cos) of column k, for k = 1..n/2-1. The sums of a smoothing fold each block over
// that mirror, which halves their work, and widen their error bounds by what the mirror
// gets wrong: the entries where it is not exact (near zero, where the recurrence leaves
// different tiny values on either side) are summed up per row and per column.
struct CscMirror {
    int length = 0;                   // n of the table described; 0: fold nothing
    std::vector<double> rowSlack;     // row i: sum over k of |Sin_{n-k} + Sin_k| + |Cos_{n-k} - Cos_k|
    std::vector<double> columnSlack;  // column k (0..n/2): the same sum over the rows
};

// Describes the mirror of rows 1..harmonics of a table built for n. Leaves
// mirror.length 0 (nothing is folded) for an odd n, or when the mirror errs by more than
// MaxMirrorSlack in a row or a column: the wider bounds would then send too many results
// to the straightforward sums.
constexpr double MaxMirrorSlack = 0x1p-24;
void CscFindMirror(const SinCosEntry* table, int harmonics, int n, CscMirror& mirror);

// The angles t_0..t_{n-1} of a table for block length n: a running sum in double,
// starting at the double nearest to -pi, each addition done in extended precision.
void CscAngles(int n, std::vector<double>& angles);

// Round(n / pi) in extended precision, at most MaxHarmonics.
int CscHarmonicCount(int n);

// Fills rows 1..harmonics, columns first..last-1 of the table from the angles.
void CscBuildColumns(SinCosEntry* table, int harmonics, const double* angles, int first, int last);

// For each of `count` (1..CscMaxBatch) blocks x[b][0..n-1]: coefficients[b][first..last-1]
// against rows first..last-1. A mirror of this length folds the blocks; nullptr does not.
void CscAnalyseRows(const SinCosEntry* table, const std::int16_t* const* x, int count, int n,
                    int first, int last, CoefficientPair* const* coefficients,
                    const CscMirror* mirror, CscScratch& scratch);

// The sum of x[0..n-1] divided by n/2, in extended precision.
long double CscMeanTerm(const std::int16_t* x, int n);

// For each of `count` (1..CscMaxBatch) blocks: out[b][0..n-1] from meanTerms[b] and
// coefficients[b][1..harmonics]. A mirror of this length folds the columns; nullptr does
// not.
void CscSynthesise(const SinCosEntry* table, int harmonics,
                   const CoefficientPair* const* coefficients, const long double* meanTerms,
                   int count, int n, std::int16_t* const* out, const CscMirror* mirror,
                   CscScratch& scratch);

// The most threads CscRunOnCores uses.
int CscMaxParts();

// Runs work(part, first, last) over 0..count-1 split into contiguous parts, one per core
// (part 0 on this thread), when each part gets at least minPerThread; otherwise runs
// work(0, 0, count) on this thread.
void CscRunOnCores(int count, int minPerThread, const std::function<void(int, int, int)>& work);
