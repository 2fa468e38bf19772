/*
 * Finds the first sample strictly below or above a bound. Both public functions go through First,
 * which on x86-64 picks 64 or 32 samples a step by the processor and elsewhere looks at one sample
 * at a time. Each wider search hands its remainder to the next narrower one, down to
 * FirstOneByOne, so no load reaches past count and every path gives the same index.
 */
#include "measure/sample_search.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#define OSC_X86_SEARCH 1
#endif

namespace {

// The direction is a template argument, so it is settled at compile time and costs nothing inside
// the loops. A sample equal to the bound is not a hit.
template <bool Below>
bool Beyond(std::int16_t sample, std::int16_t bound) {
    return Below ? sample < bound : sample > bound;
}

template <bool Below>
std::size_t FirstOneByOne(const std::int16_t* samples, std::size_t from, std::size_t count,
                          std::int16_t bound) {
    for (std::size_t i = from; i < count; ++i) {
        if (Beyond<Below>(samples[i], bound)) return i;
    }
    return count;
}

#if defined(OSC_X86_SEARCH)

template <bool Below>
__m128i Hits(__m128i samples, __m128i bound) {
    return Below ? _mm_cmplt_epi16(samples, bound) : _mm_cmpgt_epi16(samples, bound);
}

// 32 samples a step: one test of the four comparisons together, and only on a
// hit the place of the first (two mask bits a sample).
template <bool Below>
std::size_t FirstEightAtATime(const std::int16_t* samples, std::size_t count, std::int16_t bound) {
    const __m128i limit = _mm_set1_epi16(bound);
    const auto hits = [&](std::size_t i) {
        return Hits<Below>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)), limit);
    };
    // Sixteen bits, two for each sample with the earliest lowest, widened to 64 so that the shifts
    // by up to 48 below lose nothing.
    const auto mask = [](__m128i hit) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit)));
    };
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m128i a = hits(i);
        const __m128i b = hits(i + 8);
        const __m128i c = hits(i + 16);
        const __m128i d = hits(i + 24);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
            // The four masks lie in sample order, so the lowest set bit is the earliest hit. A
            // first hit at sample 3 of c sets bit 32 + 6 = 38, and 38 / 2 = 19 is its place in the
            // step.
            const std::uint64_t bits = mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48;
            return i + static_cast<std::size_t>(std::countr_zero(bits)) / 2;
        }
    }
    // At most 31 samples are left: up to three steps of eight, then up to seven looked at singly.
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t bits = mask(hits(i));
        if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits)) / 2;
    }
    return FirstOneByOne<Below>(samples, i, count, bound);
}

template <bool Below>
__attribute__((target("avx2"))) __m256i WideHits(const std::int16_t* samples, __m256i bound) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
    // AVX2 compares 16-bit lanes only for equal and greater, so "below" is the same comparison
    // with its operands swapped.
    return Below ? _mm256_cmpgt_epi16(bound, v) : _mm256_cmpgt_epi16(v, bound);
}

__attribute__((target("avx2"))) std::uint64_t WideMask(__m256i hits) {
    // The cast to 32 unsigned bits matters: a hit in the last sample sets bit 31 and makes the int
    // negative, and widening that directly would set the upper 32 bits too, as if the next vector
    // had hits.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

// The same, 64 samples a step.
template <bool Below>
__attribute__((target("avx2"))) std::size_t FirstSixteenAtATime(const std::int16_t* samples,
                                                                std::size_t count,
                                                                std::int16_t bound) {
    const __m256i limit = _mm256_set1_epi16(bound);
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i a = WideHits<Below>(samples + i, limit);
        const __m256i b = WideHits<Below>(samples + i + 16, limit);
        const __m256i c = WideHits<Below>(samples + i + 32, limit);
        const __m256i d = WideHits<Below>(samples + i + 48, limit);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (!_mm256_testz_si256(any, any)) {
            // 64 samples give 128 mask bits, so they take two words. The low one is tested first
            // to keep the earliest hit; if it is zero, the hit is certainly in the high one.
            const std::uint64_t low = WideMask(a) | WideMask(b) << 32;
            if (low != 0) return i + static_cast<std::size_t>(std::countr_zero(low)) / 2;
            const std::uint64_t high = WideMask(c) | WideMask(d) << 32;
            return i + 32 + static_cast<std::size_t>(std::countr_zero(high)) / 2;
        }
    }
    // The rest is searched from its own index 0, so i is added back. A miss there returns count -
    // i, which makes count.
    return i + FirstEightAtATime<Below>(samples + i, count - i, bound);
}

// Asked once, before main, rather than at each search: the processor's features
// are read by a constructor that may not have run yet, so it is run here first.
const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

template <bool Below>
std::size_t First(const std::int16_t* samples, std::size_t count, std::int16_t bound) {
    // A search made by another file's static initialiser before HasAvx2 is set reads false and
    // takes the narrower path, with the same result.
    return HasAvx2 ? FirstSixteenAtATime<Below>(samples, count, bound)
                     : FirstEightAtATime<Below>(samples, count, bound);
}

#else

template <bool Below>
std::size_t First(const std::int16_t* samples, std::size_t count, std::int16_t bound) {
    return FirstOneByOne<Below>(samples, 0, count, bound);
}

#endif

}  // namespace

std::size_t FirstSampleBelow(const std::int16_t* samples, std::size_t count, std::int16_t bound) {
    return First<true>(samples, count, bound);
}

std::size_t FirstSampleAbove(const std::int16_t* samples, std::size_t count, std::int16_t bound) {
    return First<false>(samples, count, bound);
}
