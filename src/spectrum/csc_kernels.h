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
    // doubles (every sample twice; folded: for the even rows for all blocks, then for the
    // odd rows).
    std::vector<double> pairedSamples;
    // Per block and column: the sine part and the cosine part of the sums (folded: those
    // of the even rows for all blocks, then those of the odd rows).
    std::vector<double> pairedSums;
    // Per column of one block: the fast sample, its error bound, whether the bound
    // leaves its rounding open; folded, the sine and the cosine parts of columns 0..n/2.
    std::vector<double> samples;
    std::vector<double> bounds;
    std::vector<std::uint8_t> unsettled;
    std::vector<double> parts;
};

// A table whose length n is a multiple of 4 is nearly symmetric twice over. For
// k = 1..n/2-1, column n-k holds (-Sin, Cos) of column k (t_{n-k} = -t_k); for
// k = 0..n/4-1, column n/2-k holds (-Sin, Cos) of column k in the even rows and
// (Sin, -Cos) in the odd ones (t_{n/2-k} = -t_k - pi). The sums of a smoothing fold each
// block over both symmetries, which quarters their work, and widen their error bounds by
// what the symmetries get wrong: near zero the recurrence leaves different tiny values
// in columns that should match, and those differences are summed up per row and per
// column.
struct CscMirror {
    int length = 0;  // n of the table described; 0: fold nothing
    // Row i: the differences over all folded columns, those of the second fold counted
    // twice (the values folded there reach twice the largest sample). Times the largest
    // |sample|, a bound on what the fold changes in the row's sums.
    std::vector<double> rowSlack;
    // Column k (0..n-1): the differences over all rows that column k's sums inherit.
    // Times the largest |coefficient|, a bound on what the fold changes in its sample.
    std::vector<double> columnSlack;
};

// Describes the symmetries of rows 1..harmonics of a table built for n. Leaves
// mirror.length 0 (nothing is folded) for n not a multiple of 4, or when a row's or a
// column's slack exceeds MaxMirrorSlack: the wider bounds would then send too many
// results to the straightforward sums.
constexpr double MaxMirrorSlack = 0x1p-24;
void CscFindMirror(const SinCosEntry* table, int harmonics, int n, CscMirror& mirror);

// Fills the pairs of block x (n a multiple of 4) folded twice: for the even rows in
// even[0..2(n/4)+1], for the odd rows in odd[...]. The first fold gives, for columns
// k = 0..n/2, u_k = x_k - x_{n-k} for the sine and v_k = x_k + x_{n-k} for the cosine
// (x_0 and x_{n/2} alone); the second gives, for k = 0..n/4-1, u_k -+ u_{n/2-k} and
// v_k +- v_{n/2-k} in the even and odd rows, and u, v of column n/4 itself.
void CscFoldBlock(const std::int16_t* x, int n, double* even, double* odd);

// out[k] = the low 16 bits of y[k] rounded half to even, and unsettled[k] = 1 where a
// value within bounds[k] of y[k] could round otherwise (0 elsewhere). |y[k]| stays below
// 2^31: a sample is at most the mean term's half plus the sum of all |coefficients|.
void CscRoundSamples(const double* y, const double* bounds, int n, std::int16_t* out,
                     std::uint8_t* unsettled);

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
