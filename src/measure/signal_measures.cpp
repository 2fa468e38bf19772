/*
 * Measures the levels and the frequency of 16-bit samples, whole or in blocks. LevelSums gathers
 * extremes, sum and squares as integers, the bulk of each block by vector code and the rest
 * singly, and turns them into mean and RMS only in Levels. FrequencyCount needs the finished
 * levels first, since they fix the crossing level and hysteresis; it then keeps the first and last
 * crossing and their number, from which Hertz works out the figure.
 */
#include "measure/signal_measures.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The extremes and sums of a run of samples, added to those given.
struct RunSums {
    // Min and Max have no default on purpose: they must start from a real sample or earlier
    // extremes. Starting at 0 would report a minimum of 0 for samples that are all positive.
    std::int16_t Min;
    std::int16_t Max;
    std::int64_t Sum = 0;
    std::uint64_t Squares = 0;
};

void AddOneByOne(const std::int16_t* samples, std::size_t count, RunSums& run) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t sample = samples[i];
        run.Min = std::min(run.Min, sample);
        run.Max = std::max(run.Max, sample);
        const std::int32_t value = sample;
        run.Sum += value;
        // The largest square, of -32768, is 2^30 and still fits the signed product.
        run.Squares += static_cast<std::uint32_t>(value * value);
    }
}

#if defined(__x86_64__)
// Eight samples a step. A pair's sum of squares is at most 2^31 and fits an
// unsigned 32-bit lane; it is widened into 64-bit lanes at once, into two
// accumulators so that the additions do not wait on each other. A pair's sum is
// at most 2^16 in size, so the 32-bit sum lanes are emptied every 2^14 steps.
std::size_t AddEightAtATime(const std::int16_t* samples, std::size_t count, RunSums& run) {
    // 2^14 steps of at most 2^16 reach 2^30 in a lane, inside the signed 32-bit range.
    constexpr std::size_t StepsPerEmptying = std::size_t{1} << 14;
    const std::size_t steps = count / 8;
    // Every lane starts from the extremes so far, so a run of fewer than eight samples leaves them
    // as they were.
    __m128i min = _mm_set1_epi16(run.Min);
    __m128i max = _mm_set1_epi16(run.Max);
    __m128i squaresLow = _mm_setzero_si128();
    __m128i squaresHigh = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t done = 0; done < steps;) {
        const std::size_t now = std::min(steps - done, StepsPerEmptying);
        __m128i sums = _mm_setzero_si128();
        for (std::size_t i = 0; i < now; ++i) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8 * (done + i)));
            min = _mm_min_epi16(min, v);
            max = _mm_max_epi16(max, v);
            // Multiplying by one adds neighbouring samples into 32-bit lanes, where a plain 16-bit
            // addition could overflow.
            sums = _mm_add_epi32(sums, _mm_madd_epi16(v, ones));
            const __m128i pairSquares = _mm_madd_epi16(v, v);
            // Two samples of -32768 give 2^31, which is negative as a signed lane. Interleaving
            // with zero widens it as unsigned, so it is added at its true value.
            squaresLow = _mm_add_epi64(squaresLow, _mm_unpacklo_epi32(pairSquares, zero));
            squaresHigh = _mm_add_epi64(squaresHigh, _mm_unpackhi_epi32(pairSquares, zero));
        }
        alignas(16) std::int32_t sumLanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sumLanes), sums);
        for (const std::int32_t lane : sumLanes) run.Sum += lane;
        done += now;
    }
    alignas(16) std::int16_t minLanes[8];
    alignas(16) std::int16_t maxLanes[8];
    alignas(16) std::uint64_t squareLanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(minLanes), min);
    _mm_store_si128(reinterpret_cast<__m128i*>(maxLanes), max);
    _mm_store_si128(reinterpret_cast<__m128i*>(squareLanes), _mm_add_epi64(squaresLow, squaresHigh));
    for (int i = 0; i < 8; ++i) {
        run.Min = std::min(run.Min, minLanes[i]);
        run.Max = std::max(run.Max, maxLanes[i]);
    }
    run.Squares += squareLanes[0] + squareLanes[1];
    // The number of samples taken, not of steps: 21 samples give 16, and the caller must add the
    // other 5.
    return steps * 8;
}

// The same, sixteen samples a step, on processors that have AVX2.
__attribute__((target("avx2"))) std::size_t AddSixteenAtATime(const std::int16_t* samples,
                                                              std::size_t count, RunSums& run) {
    // Each lane still receives one pair a step, so the wider vectors need no shorter interval.
    constexpr std::size_t StepsPerEmptying = std::size_t{1} << 14;
    // A long sound comes from main memory: asked for a page ahead, it is there by
    // the time it is summed, on processors whose own fetching stops at each page.
    constexpr std::uintptr_t FetchAhead = 4096;
    const std::size_t steps = count / 16;
    __m256i min = _mm256_set1_epi16(run.Min);
    __m256i max = _mm256_set1_epi16(run.Max);
    __m256i squaresLow = _mm256_setzero_si256();
    __m256i squaresHigh = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    for (std::size_t done = 0; done < steps;) {
        const std::size_t now = std::min(steps - done, StepsPerEmptying);
        __m256i sums = _mm256_setzero_si256();
        for (std::size_t i = 0; i < now; ++i) {
            // The prefetch address is worked out as an integer, because near the end of the
            // samples it lies outside the array, where pointer arithmetic is undefined.
            const std::int16_t* step = samples + 16 * (done + i);
            // A prefetch never faults, wherever it points.
            _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(step) + FetchAhead),
                         _MM_HINT_T0);
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step));
            min = _mm256_min_epi16(min, v);
            max = _mm256_max_epi16(max, v);
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(v, ones));
            const __m256i pairSquares = _mm256_madd_epi16(v, v);
            // The 256-bit unpacking works within each 128-bit half, so the pairs are not in sample
            // order. That does no harm, as all lanes are added together in the end.
            squaresLow = _mm256_add_epi64(squaresLow, _mm256_unpacklo_epi32(pairSquares, zero));
            squaresHigh = _mm256_add_epi64(squaresHigh, _mm256_unpackhi_epi32(pairSquares, zero));
        }
        alignas(32) std::int32_t sumLanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sumLanes), sums);
        for (const std::int32_t lane : sumLanes) run.Sum += lane;
        done += now;
    }
    alignas(32) std::int16_t minLanes[16];
    alignas(32) std::int16_t maxLanes[16];
    alignas(32) std::uint64_t squareLanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(minLanes), min);
    _mm256_store_si256(reinterpret_cast<__m256i*>(maxLanes), max);
    _mm256_store_si256(reinterpret_cast<__m256i*>(squareLanes),
                       _mm256_add_epi64(squaresLow, squaresHigh));
    for (int i = 0; i < 16; ++i) {
        run.Min = std::min(run.Min, minLanes[i]);
        run.Max = std::max(run.Max, maxLanes[i]);
    }
    for (const std::uint64_t lane : squareLanes) run.Squares += lane;
    return steps * 16;
}

std::size_t AddManyAtATime(const std::int16_t* samples, std::size_t count, RunSums& run) {
    static const bool wide = __builtin_cpu_supports("avx2");
    if (!wide) return AddEightAtATime(samples, count, run);
    const std::size_t done = AddSixteenAtATime(samples, count, run);
    // The narrower code takes one more step of eight when it can. Of 45 samples, 32 go by
    // sixteens, 8 here, and 5 are left to AddOneByOne.
    return done + AddEightAtATime(samples + done, count - done, run);
}
#else
// Zero samples done leaves the whole block to AddOneByOne.
std::size_t AddManyAtATime(const std::int16_t*, std::size_t, RunSums&) { return 0; }
#endif

}  // namespace

void LevelSums::Add(std::span<const std::int16_t> block) {
    if (block.empty()) return;
    // The zeros in min_ and max_ are not samples, so the first block replaces them with its own
    // first sample.
    if (count_ == 0) {
        min_ = block[0];
        max_ = block[0];
    }
    // The extremes carry on from earlier blocks, while the sums start at zero and are added to the
    // totals below.
    RunSums run{min_, max_};
    const std::size_t fast = AddManyAtATime(block.data(), block.size(), run);
    AddOneByOne(block.data() + fast, block.size() - fast, run);
    min_ = run.Min;
    max_ = run.Max;
    sum_ += run.Sum;
    squares_ += run.Squares;
    count_ += block.size();
}

void LevelSums::Add(const LevelSums& other) {
    // An empty `other` holds zeros as its extremes, which must not be mistaken for samples.
    if (other.count_ == 0) return;
    // count_ tells whether these extremes mean anything yet, so it is raised only after both have
    // been chosen.
    min_ = count_ == 0 ? other.min_ : std::min(min_, other.min_);
    max_ = count_ == 0 ? other.max_ : std::max(max_, other.max_);
    sum_ += other.sum_;
    squares_ += other.squares_;
    count_ += other.count_;
}

std::optional<SignalLevels> LevelSums::Levels() const {
    if (count_ == 0) return std::nullopt;
    SignalLevels levels;
    levels.Min = min_;
    levels.Max = max_;
    const auto count = static_cast<double>(count_);
    levels.Mean = static_cast<double>(sum_) / count;
    // The samples 1 and 7 give mean 4 and RMS sqrt(50 / 2) = 5; the offset is part of the RMS.
    levels.Rms = std::sqrt(static_cast<double>(squares_) / count);
    return levels;
}

std::optional<SignalLevels> MeasureLevels(std::span<const std::int16_t> samples) {
    LevelSums sums;
    sums.Add(samples);
    return sums.Levels();
}

namespace {

// Extremes of -1000 and 3000 give a hysteresis of 400 around the middle level 1000.
double MiddleHysteresis(const SignalLevels& levels) { return levels.PeakToPeak() / 10.0; }

}  // namespace

double FrequencyCount::MiddleLevel(const SignalLevels& levels) {
    // Dividing as a double keeps the half: extremes 0 and 101 give 50.5.
    return (static_cast<double>(levels.Max) + levels.Min) / 2.0;
}

CrossingArm FrequencyCount::MiddleArm(const SignalLevels& levels) {
    // Level, hysteresis and direction must stay the same as in MiddleCrossings, or the arm would
    // follow other crossings than the scanner.
    return CrossingArm(MiddleLevel(levels), MiddleHysteresis(levels), EdgeDirection::Rising);
}

CrossingScanner FrequencyCount::MiddleCrossings(const SignalLevels& levels,
                                                std::size_t firstIndex) {
    return CrossingScanner(MiddleLevel(levels), MiddleHysteresis(levels), EdgeDirection::Rising,
                           firstIndex);
}

FrequencyCount::FrequencyCount(const SignalLevels& levels)
    : silent_(levels.PeakToPeak() < SilentSwing), scanner_(MiddleCrossings(levels)) {}

void FrequencyCount::Add(std::span<const std::int16_t> block) {
    if (silent_) return;
    // The scanner lives on between calls, so blocks must be given in order and without gaps. Only
    // the first and last positions are kept, whatever the length of the sound.
    scanner_.Scan(block, [&](double position) {
        last_ = position;
        // Tested before count_ is raised, so only the very first crossing sets first_.
        if (count_ == 0) first_ = position;
        ++count_;
    });
}

std::optional<double> FrequencyCount::Hertz(double sampleRate) const {
    // One crossing bounds no period, and equal positions would divide by zero.
    if (silent_ || sampleRate <= 0.0 || count_ < 2 || last_ <= first_) return std::nullopt;
    // Positions are in samples, and n crossings enclose n - 1 periods. Five crossings from 100 to
    // 500 at 48000 samples a second give 4 * 48000 / 400 = 480 Hz.
    return static_cast<double>(count_ - 1) * sampleRate / (last_ - first_);
}

std::optional<double> MeasureFrequency(std::span<const std::int16_t> samples,
                                       const SignalLevels& levels, double sampleRate) {
    // The levels should come from these same samples, as MeasureLevels gives them, for the
    // crossing level to lie midway in their swing.
    FrequencyCount count(levels);
    count.Add(samples);
    return count.Hertz(sampleRate);
}
