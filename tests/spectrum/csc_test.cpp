/*
 * Holds CscEngine, the fast transform, to the results of LiteralCsc bit for bit: table entries,
 * coefficients, mean term and synthesised samples. Generated signals go through both engines in
 * the order build table, analyse, synthesise, and ExpectSameState then compares what the two hold;
 * smoothing is compared by its output as well. Further tests pin results known beforehand, such as
 * constants, pure tones, a wrapped coefficient, and refused or overlong lengths. The tests share
 * one engine and one reference per length, so state carries over from test to test, and a test
 * that calls AnalyseBlock first builds the table for its length.
 */
#include "spectrum/csc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "spectrum/csc_literal.h"
#include "support/address_sanitizer.h"

namespace {

#ifdef OSC_ADDRESS_SANITIZER
// The reference table for 20,000 samples takes minutes under the sanitizers; that length
// is checked in the optimised run.
constexpr bool CheckLongestBlock = false;
#else
constexpr bool CheckLongestBlock = true;
#endif

using Samples = std::vector<std::int16_t>;

// One reference engine per block length, its table built once for the whole run.
LiteralCsc& ReferenceFor(int n) {
    // A std::map does not move its elements and each engine sits on the heap, so a returned
    // reference stays valid when other lengths are added later; ShorterBuildKeepsTheRestOfTheTable
    // holds two at once. The engine is handed out non-const because analysis and smoothing write
    // their results into it.
    static std::map<int, std::unique_ptr<LiteralCsc>> references;
    auto& slot = references[n];
    if (!slot) {
        slot = std::make_unique<LiteralCsc>();
        slot->BuildSinCosTable(n);
    }
    return *slot;
}

// Constructed at the first call and kept until the program ends. The table length, coefficients
// and synthesis buffer that a test finds are therefore those an earlier test left behind.
CscEngine& SharedEngine() {
    static CscEngine engine;
    return engine;
}

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4. The clamp must come before the cast, because converting a double outside the range of int16_t
// is undefined; 40000 becomes 32767.
std::int16_t Clamped(double v) {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

// The phase is in radians. The product is a double from its left end on, so dividing by n is not
// an integer division. A whole number of periods falls on one harmonic, while a fraction such as
// 2.37 spreads over many.
Samples Tone(int n, double periods, double amplitude, double phase) {
    Samples x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        x[static_cast<std::size_t>(k)] =
            Clamped(amplitude * std::sin(2 * std::numbers::pi * periods * k / n + phase));
    }
    return x;
}

// The integer quotient 2 * periods * k / n counts the half periods passed, and its parity picks
// the level. With n = 1000 and one period, k = 0 to 499 gives 0 and the high level, k = 500 to 999
// gives 1 and the low one. 2LL makes the product 64 bits wide.
Samples Square(int n, int periods) {
    Samples x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        x[static_cast<std::size_t>(k)] = ((2LL * periods * k / n) % 2 == 0) ? 32767 : -32768;
    }
    return x;
}

// A linear congruential generator whose arithmetic wraps modulo 2^32, so a seed gives the same
// samples on every run. The upper 16 bits are taken because the low bits of such a generator
// repeat after short periods.
Samples Noise(int n, unsigned seed) {
    Samples x(static_cast<std::size_t>(n));
    std::uint32_t state = seed;
    for (auto& v : x) {
        state = state * 1664525U + 1013904223U;
        v = static_cast<std::int16_t>(state >> 16);
    }
    return x;
}

// 0, 1, 0, 1, ...: means and coefficients land on halves, where only the exact
// summation order decides the rounding.
Samples Alternating(int n) {
    // With n = 1000 the samples sum to 500, so the mean is exactly 0.5.
    Samples x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k % 2);
    }
    return x;
}

// 1 at every fourth sample: for n divisible by 4 the harmonics at multiples of n/4 sum
// +-1 or 0 terms to exact halves, which the tiny table entries then tip either way.
Samples PulseTrain(int n) {
    // With n = 1000 there are 250 ones. At harmonic 250 each of them meets a sine of -1 and a
    // cosine next to 0, so the sine coefficient is 2/1000 * -250 = -0.5, a tie that the last bits
    // of the sum decide.
    Samples x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k % 4 == 3 ? 1 : 0);
    }
    return x;
}

// The name goes into the failure message, since a block of samples would not tell which signal
// failed.
struct Signal {
    std::string name;
    Samples samples;
};

// The signals differ in what they strain: tones on and between harmonics, squares whose
// fundamental exceeds 16 bits, noise that fills all harmonics, silence, and two patterns that
// produce ties in rounding. The noise is seeded with n, so different lengths get different noise.
std::vector<Signal> Corpus(int n) {
    return {{"whole-period tone", Tone(n, 3, 1000, 0)},
            {"fractional-period tone", Tone(n, 2.37, 12000, 0.4)},
            {"full-scale square", Square(n, 1)},
            {"full-scale square, 7 periods", Square(n, 7)},
            {"white noise", Noise(n, static_cast<unsigned>(n))},
            {"silence", Samples(static_cast<std::size_t>(n), 0)},
            {"alternating 0 and 1", Alternating(n)},
            {"pulse every fourth sample", PulseTrain(n)}};
}

// Besides very short blocks, the lengths lie on both sides of 1000, the smoothing block length,
// and around 1950, where n / pi first rounds to more than the 620 harmonics allowed.
std::vector<int> CorpusLengths() {
    std::vector<int> lengths = {1, 2, 3, 4, 999, 1000, 1001, 1948, 1949, 1950, 2815};
    if (CheckLongestBlock) {
        lengths.push_back(20000);
    }
    return lengths;
}

// An x87 extended value occupies 10 bytes; the rest of a long double is padding with unspecified
// content and must stay out of the comparison. Unlike ==, this tells -0 from +0 and finds a NaN
// equal to itself when the bits agree.
bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// The engine's analysis and synthesis state equals the reference's.
void ExpectSameState(const CscEngine& engine, const LiteralCsc& reference,
                     const std::string& what) {
    // The two counts are asserted first because the loops below take their bounds from the
    // reference. A failed ASSERT leaves this helper but not the test that called it, which goes on
    // with its next signal.
    ASSERT_EQ(engine.HarmonicCount(), reference.harmonicCount) << what;
    ASSERT_EQ(engine.BlockLength(), reference.blockLength) << what;
    EXPECT_TRUE(SameBits(engine.MeanTerm(), reference.meanTerm)) << what;
    // Differences are counted and reported once, so a wrong table does not print hundreds of
    // failures for one signal. Harmonics are numbered from 1, so the element at index 0 is left
    // out.
    int coefficientDiffs = 0;
    for (int i = 1; i <= reference.harmonicCount; ++i) {
        coefficientDiffs += engine.Coefficients()[static_cast<std::size_t>(i)].SinCoef !=
                            reference.coefficients[static_cast<std::size_t>(i)].SinCoef;
        coefficientDiffs += engine.Coefficients()[static_cast<std::size_t>(i)].CosCoef !=
                            reference.coefficients[static_cast<std::size_t>(i)].CosCoef;
    }
    EXPECT_EQ(coefficientDiffs, 0) << what;
    int sampleDiffs = 0;
    // Samples past blockLength are not compared: they are leftovers from earlier blocks, which can
    // differ between the engines.
    for (int k = 0; k < reference.blockLength; ++k) {
        sampleDiffs += engine.SynthBuffer()[static_cast<std::size_t>(k)] !=
                       reference.synthBuffer[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(sampleDiffs, 0) << what;
}

TEST(CscEngine, HarmonicCountIsRoundedLengthOverPiCappedAt620) {
    // 1 / pi = 0.32 rounds to 0 harmonics and 2 / pi = 0.64 to 1. 1949 / pi = 620.4 still rounds
    // to 620 by itself, whereas 1950 / pi = 620.7 would give 621 and is held at 620 by the cap.
    const std::pair<int, int> cases[] = {{1, 0},      {2, 1},      {3, 1},      {1000, 318},
                                         {1948, 620}, {1949, 620}, {1950, 620}, {20000, 620}};
    CscEngine& engine = SharedEngine();
    for (const auto& [n, harmonics] : cases) {
        ASSERT_TRUE(engine.BuildSinCosTable(n));
        EXPECT_EQ(engine.HarmonicCount(), harmonics) << "n = " << n;
    }
}

// Compares the bytes of each entry, so a zero of the wrong sign counts as a difference too. At n =
// 20000 that is 620 * 20000 = 12.4 million entries, hence one sum per length instead of an
// assertion per entry. For n = 1 there are no harmonics and the loops do not run.
TEST(CscEngine, TablesEqualTheReferenceEntryForEntry) {
    CscEngine& engine = SharedEngine();
    for (const int n : CorpusLengths()) {
        const LiteralCsc& reference = ReferenceFor(n);
        ASSERT_TRUE(engine.BuildSinCosTable(n));
        long long diffs = 0;
        for (int i = 1; i <= reference.harmonicCount; ++i) {
            for (int k = 0; k < n; ++k) {
                diffs += std::memcmp(&engine.SinCosTable(i, k), &reference.Entry(i, k),
                                     sizeof(SinCosEntry)) != 0;
            }
        }
        EXPECT_EQ(diffs, 0) << "n = " << n;
    }
}

// One table per length serves all signals of the corpus. Analysis has to precede synthesis in both
// engines, as SynthesiseBlock takes no arguments and works from the coefficients and mean term the
// analysis stored.
TEST(CscEngine, AnalysisAndSynthesisEqualTheReference) {
    CscEngine& engine = SharedEngine();
    for (const int n : CorpusLengths()) {
        LiteralCsc& reference = ReferenceFor(n);
        ASSERT_TRUE(engine.BuildSinCosTable(n));
        for (const Signal& signal : Corpus(n)) {
            reference.AnalyseBlock(signal.samples.data(), n);
            reference.SynthesiseBlock();
            ASSERT_TRUE(engine.AnalyseBlock(signal.samples.data(), n));
            engine.SynthesiseBlock();
            ExpectSameState(engine, reference, signal.name + ", n = " + std::to_string(n));
        }
    }
}

// Blocks of 8 whose sums land within an ulp of a half, where the order of the additions
// decides the rounding: summed in another order, the first five give a coefficient one
// off and the last three a synthesised sample one off.
TEST(CscEngine, SummationOrderDecidesNearHalves) {
    CscEngine& engine = SharedEngine();
    LiteralCsc& reference = ReferenceFor(8);
    const Samples cases[] = {{-1, -3, -3, -3, -3, -3, -3, -3}, {-1, -2, -3, -3, -3, -3, -3, -3},
                             {1, -1, -3, -3, -3, -3, -3, -3},  {3, 2, -3, -3, -3, -3, -3, -3},
                             {-3, 3, -3, -3, -3, -3, -3, -3},  {3, 1, -1, -3, -3, -3, -3, -3},
                             {3, 0, 0, -3, -3, -3, -3, -3},    {0, 3, 0, -3, -3, -3, -3, -3}};
    ASSERT_TRUE(engine.BuildSinCosTable(8));
    for (const Samples& x : cases) {
        reference.AnalyseBlock(x.data(), 8);
        reference.SynthesiseBlock();
        ASSERT_TRUE(engine.AnalyseBlock(x.data(), 8));
        engine.SynthesiseBlock();
        // The first two samples are enough to tell the cases apart in a message, as no two blocks
        // share both.
        ExpectSameState(engine, reference,
                        "x[0] = " + std::to_string(x[0]) + ", x[1] = " + std::to_string(x[1]));
    }
}

TEST(CscEngine, SmoothingEqualsTheReferenceBlockByBlock) {
    // No table is built here: SmoothSamples has to cope with whatever length the previous test, or
    // the previous count, left in the shared engine.
    CscEngine& engine = SharedEngine();
    // 9,500 samples run their first nine blocks on more than one thread.
    for (const int count : {1, 999, 1000, 1001, 2500, 9500}) {
        for (const Signal& signal : Corpus(count)) {
            const std::string what = signal.name + ", count = " + std::to_string(count);
            Samples expected(static_cast<std::size_t>(count), 0);
            LiteralCsc& reference = ReferenceFor(CscEngine::SmoothBlockLength);
            reference.SmoothSamples(signal.samples.data(), expected.data(), count);
            Samples actual(static_cast<std::size_t>(count), 0);
            // Smoothing reads from this copy, so comparing it with the original afterwards shows
            // that the input was not written to.
            const Samples source = signal.samples;
            ASSERT_TRUE(engine.SmoothSamples(source.data(), actual.data(), count));
            EXPECT_EQ(source, signal.samples) << what;
            EXPECT_EQ(actual, expected) << what;
            // What the last block leaves behind, including, after more than one block, the
            // previous block's synthesis beyond a short last block.
            ASSERT_EQ(engine.BlockLength(), reference.blockLength) << what;
            // After 2500 samples the last block fills positions 0 to 499, and 500 to 999 must
            // still hold the second block's synthesis. The bound is count when there is just one
            // short block, because the positions after it then date from earlier tests and need
            // not agree.
            for (int k = 0; k < std::min(count, CscEngine::SmoothBlockLength); ++k) {
                ASSERT_EQ(engine.SynthBuffer()[static_cast<std::size_t>(k)],
                          reference.synthBuffer[static_cast<std::size_t>(k)])
                    << what << ", SynthBuffer[" << k << "]";
            }
            ExpectSameState(engine, reference, what);
        }
    }
}

// Smoothing sums a quarter of each block's columns and takes the rest from the table's
// symmetries, which the tiny entries near zero break: column n-k of row i is not
// exactly column k's image. A block with x_0 = 250 puts every cosine coefficient on an
// exact half (entry +-1 at column 0), and a full-scale sample at such a column n-k
// decides the rounding through its tiny entry. One block per row where that entry
// differs most from its image, either sign, in batches as a long recording runs.
TEST(CscEngine, SmoothingWhereTheTableBreaksItsSymmetryEqualsTheReference) {
    constexpr int BlockLength = CscEngine::SmoothBlockLength;
    CscEngine& engine = SharedEngine();
    ASSERT_TRUE(engine.BuildSinCosTable(BlockLength));
    // The place in one table row where column n-k departs furthest from the mirror image of column
    // k.
    struct Breach {
        double difference;
        int column;
    };
    std::vector<Breach> breaches;
    for (int i = 1; i <= engine.HarmonicCount(); ++i) {
        Breach widest{0, 0};
        // Columns 0 and n/2 are left out: column n/2 is its own mirror image, and that of column 0
        // would be column n, past the end of the block.
        for (int k = 1; k < BlockLength / 2; ++k) {
            const SinCosEntry& entry = engine.SinCosTable(i, BlockLength - k);
            const SinCosEntry& image = engine.SinCosTable(i, k);
            // In a perfect mirror image the sine changes sign and the cosine stays, so the sum of
            // the sines and the difference of the cosines would both be 0. Widening to double
            // first keeps small departures from being rounded away.
            const double difference =
                std::fabs(static_cast<double>(entry.Sin) + image.Sin) +
                std::fabs(static_cast<double>(entry.Cos) - image.Cos);
            if (difference > widest.difference) widest = {difference, BlockLength - k};
        }
        breaches.push_back(widest);
    }
    std::sort(breaches.begin(), breaches.end(),
              [](const Breach& a, const Breach& b) { return a.difference > b.difference; });
    // Keeps the 16 widest of the 318 rows. Each gives two blocks, one for either sign of the
    // full-scale sample, so the source has 32 blocks of 1000.
    breaches.resize(16);
    Samples source;
    for (const Breach& breach : breaches) {
        for (const std::int16_t height : {32767, -32767}) {
            Samples block(static_cast<std::size_t>(BlockLength), 0);
            // The coefficient scale is 2/n, so this sample alone contributes 2/1000 * 250 = 0.5 in
            // size to each cosine coefficient.
            block[0] = 250;
            block[static_cast<std::size_t>(breach.column)] = height;
            source.insert(source.end(), block.begin(), block.end());
        }
    }
    source.push_back(1);  // a short last block after them
    const int count = static_cast<int>(source.size());
    Samples expected(source.size(), 0);
    ReferenceFor(BlockLength).SmoothSamples(source.data(), expected.data(), count);
    Samples actual(source.size(), 0);
    ASSERT_TRUE(engine.SmoothSamples(source.data(), actual.data(), count));
    // Compares block by block so that a failure names the block. With 32001 samples the last round
    // runs from 32000 to 32001, where the minimum keeps it inside the vectors.
    for (int block = 0; block * BlockLength < count; ++block) {
        const auto first = static_cast<std::ptrdiff_t>(block) * BlockLength;
        const auto last = std::min<std::ptrdiff_t>(first + BlockLength, count);
        EXPECT_TRUE(std::equal(actual.begin() + first, actual.begin() + last,
                               expected.begin() + first))
            << "block " << block;
    }
}

// With source and destination the same, no block may be overwritten before its samples have been
// read. The 9500 samples are enough to bring in the threaded path, and the separate-buffer result
// serves as the expected one.
TEST(CscEngine, SmoothingInPlaceGivesTheSameCopy) {
    CscEngine& engine = SharedEngine();
    const Samples source = Tone(9500, 40.3, 20000, 0.1);
    Samples copy(source.size());
    ASSERT_TRUE(engine.SmoothSamples(source.data(), copy.data(), 9500));
    Samples inPlace = source;
    ASSERT_TRUE(engine.SmoothSamples(inPlace.data(), inPlace.data(), 9500));
    EXPECT_EQ(inPlace, copy);
}

// The mean term is twice the mean, and synthesis has to halve it again to return v. For v = -32768
// it is -65536, outside 16 bits, which the long double holds exactly. The sines and cosines of
// each harmonic must cancel over the block, so every coefficient rounds to 0.
TEST(CscEngine, ConstantBlockGivesTwiceItsValueAndSynthesisesBack) {
    CscEngine& engine = SharedEngine();
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    for (const int v : {0, 1, -7, 32767, -32768}) {
        const Samples x(1000, static_cast<std::int16_t>(v));
        ASSERT_TRUE(engine.AnalyseBlock(x.data(), 1000));
        EXPECT_EQ(engine.MeanTerm(), 2.0L * v);
        for (int i = 1; i <= engine.HarmonicCount(); ++i) {
            ASSERT_EQ(engine.Coefficients()[static_cast<std::size_t>(i)].SinCoef, 0)
                << "v = " << v << ", i = " << i;
            ASSERT_EQ(engine.Coefficients()[static_cast<std::size_t>(i)].CosCoef, 0)
                << "v = " << v << ", i = " << i;
        }
        engine.SynthesiseBlock();
        for (int k = 0; k < 1000; ++k) {
            ASSERT_EQ(engine.SynthBuffer()[static_cast<std::size_t>(k)], v)
                << "v = " << v << ", k = " << k;
        }
    }
}

// Sample k stands at the angle 2 pi k / n - pi, and sin(i(x - pi)) equals sin(ix) for even i and
// -sin(ix) for odd i. Harmonic 317 is next to the highest one at this length, 318. The cosine may
// be off by 1 through the rounding of the samples.
TEST(CscEngine, SineCoefficientFollowsTheTableOriginAtMinusPi) {
    CscEngine& engine = SharedEngine();
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    // Odd harmonics change sign, even ones keep it.
    for (const auto& [periods, expected] :
         {std::pair{3, -1000}, std::pair{2, 1000}, std::pair{317, -1000}}) {
        const Samples x = Tone(1000, periods, 1000, 0);
        ASSERT_TRUE(engine.AnalyseBlock(x.data(), 1000));
        const CoefficientPair& c = engine.Coefficients()[static_cast<std::size_t>(periods)];
        EXPECT_EQ(c.SinCoef, expected) << periods << " periods";
        EXPECT_LE(std::abs(c.CosCoef), 1) << periods << " periods";
    }
}

TEST(CscEngine, FullScaleSquareWrapsItsFundamental) {
    CscEngine& engine = SharedEngine();
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    const Samples x = Square(1000, 1);
    // The amplitude is half the swing from -32768 to 32767, that is 32767.5, and the sign is
    // negative because harmonic 1 is odd.
    ASSERT_TRUE(engine.AnalyseBlock(x.data(), 1000));
    // -4/pi * 32767.5 = -41721 does not fit in 16 bits; its low 16 bits read 23815.
    EXPECT_NEAR(engine.Coefficients()[1].SinCoef, -41721 + 65536, 3);
}

// Harmonics 5, 17 and 250 all lie below the limit of 318, so nothing is cut off, and the peak is
// at most 300 + 9000 + 4000 + 2500 = 15800, so Clamped does not distort the signal. The tolerance
// of 4 leaves room for the rounding of samples, coefficients and result.
TEST(CscEngine, BandLimitedBlockIsReproducedWithinRounding) {
    CscEngine& engine = SharedEngine();
    const int n = 1000;
    Samples x(n);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        x[static_cast<std::size_t>(k)] = Clamped(
            300 + 9000 * std::sin(5 * a) - 4000 * std::cos(17 * a) + 2500 * std::sin(250 * a + 1));
    }
    ASSERT_TRUE(engine.BuildSinCosTable(n));
    ASSERT_TRUE(engine.AnalyseBlock(x.data(), n));
    engine.SynthesiseBlock();
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(engine.SynthBuffer()[static_cast<std::size_t>(k)],
                    x[static_cast<std::size_t>(k)], 4)
            << "k = " << k;
    }
}

// Everything the engine exposes, to show that a refused call changed nothing.
struct Snapshot {
    int harmonics;
    int blockLength;
    long double meanTerm;
    std::array<CoefficientPair, CscEngine::MaxHarmonics + 1> coefficients;
    std::vector<std::int16_t> synth;
    SinCosEntry firstEntry;

    // Copies the values, since the engine goes on changing its own. The table is represented by
    // its entry in row 1, column 0.
    explicit Snapshot(CscEngine& e)
        : harmonics(e.HarmonicCount()),
          blockLength(e.BlockLength()),
          meanTerm(e.MeanTerm()),
          coefficients(e.Coefficients()),
          synth(e.SynthBuffer().begin(), e.SynthBuffer().end()),
          firstEntry(e.SinCosTable(1, 0)) {}

    // Compares more than ExpectSameState does: the coefficients beyond the harmonic count, the one
    // at index 0, and the whole synthesis buffer.
    bool operator==(const Snapshot& o) const {
        return harmonics == o.harmonics && blockLength == o.blockLength &&
               SameBits(meanTerm, o.meanTerm) &&
               std::memcmp(coefficients.data(), o.coefficients.data(), sizeof coefficients) == 0 &&
               synth == o.synth && std::memcmp(&firstEntry, &o.firstEntry, sizeof firstEntry) == 0;
    }
};

TEST(CscEngine, EmptyOrNegativeBlocksAreRefusedAndChangeNothing) {
    CscEngine& engine = SharedEngine();
    // Noise fills the engine with values other than zero first, so a refused call that cleared
    // some of the state would show up. The 77s in the output do the same for writes to the
    // destination.
    const Samples x = Noise(1000, 3);
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    ASSERT_TRUE(engine.AnalyseBlock(x.data(), 1000));
    engine.SynthesiseBlock();
    const Snapshot before(engine);
    Samples out(4, 77);
    EXPECT_FALSE(engine.BuildSinCosTable(0));
    EXPECT_FALSE(engine.BuildSinCosTable(-5));
    EXPECT_FALSE(engine.AnalyseBlock(x.data(), 0));
    EXPECT_FALSE(engine.AnalyseBlock(x.data(), -1));
    EXPECT_FALSE(engine.SmoothSamples(x.data(), out.data(), 0));
    EXPECT_TRUE(Snapshot(engine) == before);
    EXPECT_EQ(out, Samples(4, 77));
}

// An overlong length is accepted and cut to 20000, not refused: BlockLength then reports 20000,
// and the last 5000 samples have no influence.
TEST(CscEngine, LongerBlockTransformsItsFirst20000Samples) {
    CscEngine& engine = SharedEngine();
    const Samples x = Noise(25000, 11);
    ASSERT_TRUE(engine.BuildSinCosTable(25000));
    EXPECT_EQ(engine.HarmonicCount(), 620);
    ASSERT_TRUE(engine.AnalyseBlock(x.data(), 25000));
    EXPECT_EQ(engine.BlockLength(), 20000);
    engine.SynthesiseBlock();
    const Snapshot longer(engine);
    // The same as a request for exactly the first 20,000 (checked against the reference
    // above), from a table built afresh.
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    ASSERT_TRUE(engine.BuildSinCosTable(20000));
    ASSERT_TRUE(engine.AnalyseBlock(x.data(), 20000));
    engine.SynthesiseBlock();
    EXPECT_TRUE(Snapshot(engine) == longer);
}

TEST(CscEngine, ShorterBuildKeepsTheRestOfTheTable) {
    CscEngine& engine = SharedEngine();
    const LiteralCsc& longer = ReferenceFor(2815);
    const LiteralCsc& shorter = ReferenceFor(1000);
    ASSERT_TRUE(engine.BuildSinCosTable(2815));
    ASSERT_TRUE(engine.BuildSinCosTable(1000));
    // Building for 1000 rewrites rows 1 to 318 and columns 0 to 999 and leaves the entries of the
    // 2815 build elsewhere. The pairs sit at those edges: (1, 999) and (318, 0) are inside, (319,
    // 500) is one row too far, (5, 1000) one column too far, and (620, 2814) is the far corner.
    for (const auto& [i, k] : {std::pair{1, 999}, std::pair{318, 0}, std::pair{319, 500},
                               std::pair{620, 2814}, std::pair{5, 1000}}) {
        const SinCosEntry& expected =
            (i <= 318 && k < 1000) ? shorter.Entry(i, k) : longer.Entry(i, k);
        EXPECT_EQ(std::memcmp(&engine.SinCosTable(i, k), &expected, sizeof expected), 0)
            << i << ", " << k;
    }
}

}  // namespace
