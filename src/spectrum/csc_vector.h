#pragma once

// Vector types of the DFT engine's fast loops. The loops are compiled for plain x86-64,
// for AVX2 and for AVX-512, and the best one for the processor is chosen when the
// program starts; the types below become whatever registers the chosen one has.

#ifndef CSC_VECTOR_CLONES  // a build may pin one instruction set, e.g. to test it
#define CSC_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// The small vector helpers are internal and always inlined, so the calling convention
// of wide vectors on older processors never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

using CscV8d = double __attribute__((vector_size(64)));
using CscV8f = float __attribute__((vector_size(32)));
using CscV16f = float __attribute__((vector_size(64)));
