#pragma once

// The inner loops of the DFT engine. Each fast loop is paired with the straightforward
// loop it stands in for; the fast one reports, through an error bound, which results it
// could not settle, and those are computed again by the straightforward loop.

#include "spectrum/csc.h"

#include <cstdint>
#include <functional>
#include <vector>

// Scratch memory of one thread's analysis and synthesis.
struct CscScratch {
    std::vector<double> pairedSamples;  // every sample twice, as doubles
    std::vector<double> pairedSums;     // per column: sine part, cosine part
};

// The angles t_0..t_{n-1} of a table for block length n: a running sum in double,
// starting at the double nearest to -pi, each addition done in extended precision.
std::vector<double> CscAngles(int n);

// Round(n / pi) in extended precision, at most MaxHarmonics.
int CscHarmonicCount(int n);

// Fills rows 1..harmonics, columns first..last-1 of the table from the angles.
void CscBuildColumns(SinCosEntry* table, int harmonics, const double* angles, int first, int last);

// Coefficients[first..last-1] of the samples x[0..n-1] against rows first..last-1.
void CscAnalyseRows(const SinCosEntry* table, const std::int16_t* x, int n, int first, int last,
                    CoefficientPair* coefficients, CscScratch& scratch);

// The sum of x[0..n-1] divided by n/2, in extended precision.
long double CscMeanTerm(const std::int16_t* x, int n);

// out[0..n-1] from the mean term and coefficients 1..harmonics.
void CscSynthesise(const SinCosEntry* table, int harmonics, const CoefficientPair* coefficients,
                   long double meanTerm, int n, std::int16_t* out, CscScratch& scratch);

// Runs work(first, last) over 0..count-1 split into contiguous parts, one per core, when
// count is at least minPerThread per extra core; otherwise runs it once on this thread.
void CscRunOnCores(int count, int minPerThread, const std::function<void(int, int)>& work);
