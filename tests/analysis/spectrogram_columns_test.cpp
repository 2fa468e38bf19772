// The spectrogram's columns and rows: every sample goes into the columns, however
// the stream is cut; the number of columns of a known stream; a tone's level and
// the row it lands in on the linear and the logarithmic axis.
#include "analysis/spectrogram_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/spectrogram_rows.h"
#include "analysis/spectrum.h"
#include "test_signals.h"

namespace {

// Feeds the whole sound in pieces whose lengths run through `chunks` again and again, and returns
// the columns in the order the sink got them. The sink receives only a view of each column, so it
// is copied at once. `chunks` must not be empty, because the index is taken modulo its size, and
// it needs at least one length above zero or the loop would not end.
std::vector<std::vector<double>> ColumnsOf(SpectrogramColumns& columns,
                                           const std::vector<std::int16_t>& sound,
                                           const std::vector<std::size_t>& chunks) {
    std::vector<std::vector<double>> made;
    const auto sink = [&](std::span<const double> c) { made.emplace_back(c.begin(), c.end()); };
    std::size_t at = 0;
    for (std::size_t i = 0; at < sound.size(); ++i) {
        // The last piece is cut to what is left. With 5000 samples and the lengths 7, 1000, 3 and
        // 4097, the fourth piece is 3990 samples.
        const std::size_t take = std::min(chunks[i % chunks.size()], sound.size() - at);
        columns.Feed(std::span(sound).subspan(at, take), sink);
        at += take;
    }
    return made;
}

// The seed is fixed, so the same count gives the same samples on each call. At a sigma of 0.2,
// full scale is five sigma away and clipping is rare.
std::vector<std::int16_t> Noise(std::size_t count) {
    std::vector<double> x(count, 0.0);
    AddWhiteNoise(x, 0.2, 7);
    return To16Bit(x);
}

// One stream to cut up. `Overlap` is the share of a block that the next block repeats, so 0.75 of
// 1024 points is a hop of 256.
struct StreamCase {
    const char* Name;
    int Size;
    double Overlap;
    std::size_t Samples;
};

// GoogleTest finds this overload by the argument's type, and `PrintToStringParamName` makes the
// test's name from what it prints. Each `Name` must therefore be unique in its suite and hold only
// letters, digits and underscores.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.Name;
}

class StreamTest : public testing::TestWithParam<StreamCase> {};

// Odd pieces, single samples and one piece give the same columns, one for each
// full block: the block at the end that is not yet full makes none.
TEST_P(StreamTest, AnyCutOfTheStreamGivesTheSameColumns) {
    const StreamCase& c = GetParam();
    const int hop = HopOf(c.Size, c.Overlap);
    const auto sound = Noise(c.Samples);
    SpectrogramColumns whole(c.Size, WindowKind::Hann, hop);
    const auto expected = ColumnsOf(whole, sound, {sound.size()});
    // The count must match before the columns are compared. For 5000 samples, 1024 points and a
    // hop of 512 it is (5000 - 1024) / 512 + 1 = 8, rounding the division down.
    ASSERT_EQ(expected.size(), ColumnCount(c.Samples, c.Size, hop));
    EXPECT_EQ(whole.SamplesFed(), c.Samples);
    EXPECT_EQ(whole.ColumnsMade(), expected.size());

    // A piece one sample shorter than the hop makes the cuts drift against the starts of the
    // blocks. A piece one sample longer than a block can finish one block and carry on into the
    // next within a single call.
    for (const std::vector<std::size_t>& chunks : {std::vector<std::size_t>{1},
                                                   {7, 1000, 3, 4097},
                                                   {static_cast<std::size_t>(hop) - 1},
                                                   {static_cast<std::size_t>(c.Size) + 1}}) {
        SpectrogramColumns cut(c.Size, WindowKind::Hann, hop);
        // The doubles are compared exactly, without a tolerance: a cut may change when a column is
        // made but not one bit of its values.
        EXPECT_EQ(ColumnsOf(cut, sound, chunks), expected) << "first piece " << chunks[0];
        EXPECT_EQ(cut.SamplesFed(), c.Samples);
    }
}

// The lengths sit around the block limits: 10 * 1024 + 17 samples without overlap make 10 columns
// and leave 17 samples over, 4095 samples of a 4096-point block make none, and 4096 make exactly
// one.
INSTANTIATE_TEST_SUITE_P(Streams, StreamTest,
                         testing::Values(StreamCase{"NoOverlap", 1024, 0.0, 10 * 1024 + 17},
                                         StreamCase{"HalfOverlap", 1024, 0.5, 5000},
                                         StreamCase{"ThreeQuarters", 2048, 0.75, 20000},
                                         StreamCase{"SevenEighths", 1024, 0.875, 9000},
                                         StreamCase{"ShorterThanOneBlock", 4096, 0.75, 4095},
                                         StreamCase{"ExactlyOneBlock", 4096, 0.75, 4096}),
                         testing::PrintToStringParamName());

// Each column is the spectrum of its own block: column k of the stream equals a
// column made from the samples k x hop onwards alone.
TEST(SpectrogramColumnsTest, ColumnKCoversTheSamplesFromKTimesTheHop) {
    const auto sound = Noise(12000);
    const int size = 2048;
    const int hop = HopOf(size, 0.75);
    SpectrogramColumns stream(size, WindowKind::BlackmanHarris, hop);
    const auto columns = ColumnsOf(stream, sound, {999});
    ASSERT_EQ(columns.size(), 20U);  // (12000 - 2048) / 512 + 1
    // The window must be the stream's own, or the exact comparison below would fail for every
    // column.
    ColumnTransform transform(size, WindowKind::BlackmanHarris);
    // The first column, one in between and the last. Column 19 starts at sample 9728 and ends
    // before 11776, so it still fits into the 12000 samples.
    for (const std::size_t k : {std::size_t{0}, std::size_t{5}, std::size_t{19}}) {
        // The span runs on to the end of the sound, so the two agree only if the transform takes
        // just its first 2048 samples.
        const auto alone = transform.Compute(std::span(sound).subspan(k * hop));
        EXPECT_EQ(columns[k], std::vector<double>(alone.begin(), alone.end())) << "column " << k;
    }
}

TEST(SpectrogramColumnsTest, CountsAndHops) {
    EXPECT_EQ(HopOf(8192, 0.75), 2048);
    EXPECT_EQ(HopOf(1024, 0.875), 128);
    EXPECT_EQ(HopOf(1024, 0.0), 1024);
    EXPECT_EQ(ColumnCount(0, 1024, 256), 0U);
    EXPECT_EQ(ColumnCount(1023, 1024, 256), 0U);
    EXPECT_EQ(ColumnCount(1024, 1024, 256), 1U);
    // One sample short of the second block, which is full at 1024 + 256.
    EXPECT_EQ(ColumnCount(1024 + 255, 1024, 256), 1U);
    EXPECT_EQ(ColumnCount(1024 + 256, 1024, 256), 2U);
    // One second at 192,000 Hz, 8192 points, 75 %: (192000 - 8192) / 2048 + 1.
    EXPECT_EQ(ColumnCount(192000, 8192, 2048), 90U);
}

TEST(SpectrogramColumnsTest, BadSizesAndHopsAreRefusedWithAMessage) {
    // A hop of 250 would suit a block of 1000, so it is the size, not a power of two, that is
    // refused here.
    EXPECT_THROW(SpectrogramColumns(1000, WindowKind::Hann, 250), std::invalid_argument);
    EXPECT_THROW(SpectrogramColumns(1024, WindowKind::Hann, 0), std::invalid_argument);
    // One above the largest hop. A hop longer than the block would leave samples between two
    // blocks that go into no column.
    EXPECT_THROW(SpectrogramColumns(1024, WindowKind::Hann, 1025), std::invalid_argument);
    try {
        SpectrogramColumns(1024, WindowKind::Hann, 2048);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The spectrogram's hop must be from 1 to 1024 samples, not 2048.");
    }
}

// One tone and the axis it is shown on; `Log` chooses the logarithmic axis, which starts at 20 Hz,
// over the linear one from 0 Hz.
struct ToneCase {
    const char* Name;
    double Rate;
    int Size;
    bool Log;
    double Hertz;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << c.Name;
}

class ToneRowTest : public testing::TestWithParam<ToneCase> {};

// A half-scale tone reads -6 dBFS in the row of its frequency, and rows away from it
// stay far below.
TEST_P(ToneRowTest, AToneLandsInTheRowOfItsFrequency) {
    const ToneCase& c = GetParam();
    constexpr int Rows = 300;
    const FrequencyAxis axis{Rows, c.Rate, c.Log};
    const auto sound =
        To16Bit(Tones({{c.Hertz, 0.5, 0.3}}, c.Rate, static_cast<std::size_t>(c.Size)));
    ColumnTransform transform(c.Size, WindowKind::Hann);
    const auto power = transform.Compute(sound);
    std::vector<float> levels(Rows);
    RowLevels(power, MapRowsToBins(axis, c.Size), levels);

    // The row by the axis's own formula, not by RowOf.
    const double share =
        c.Log ? std::log(c.Hertz / 20.0) / std::log(c.Rate / 2 / 20.0) : c.Hertz / (c.Rate / 2);
    // On the linear axis 1 kHz at 48 kHz is 1000 / 24000 * 300 = 12.5, so row 12. On the
    // logarithmic one 100 Hz is ln(5) / ln(1200) * 300 = 68.1, so row 68.
    const int expected = static_cast<int>(share * Rows);
    ASSERT_EQ(axis.RowOf(c.Hertz), expected);
    const auto loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
    // A neighbouring row may win: where rows are narrower than a bin, several can show the same
    // bin, and `max_element` returns the first of equal levels.
    EXPECT_NEAR(loudest, expected, 1);
    // The tolerance covers a tone halfway between two bins, which a Hann window reads about 1.4 dB
    // low.
    EXPECT_NEAR(levels[static_cast<std::size_t>(loudest)], -6.02, 1.5);
    for (int r = 0; r < Rows; ++r) {
        // The rows near the tone are left out because the window spreads it over several bins.
        if (std::abs(r - expected) > 12) {
            EXPECT_LT(levels[static_cast<std::size_t>(r)], -50.0F) << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneRowTest,
                         testing::Values(ToneCase{"Linear1kAt48k", 48000, 8192, false, 1000},
                                         ToneCase{"Linear15kAt48k", 48000, 4096, false, 15000},
                                         ToneCase{"Linear70kAt192k", 192000, 8192, false, 70000},
                                         ToneCase{"Log100HzAt48k", 48000, 16384, true, 100},
                                         ToneCase{"Log1kAt44k1", 44100, 8192, true, 1000},
                                         ToneCase{"Log10kAt192k", 192000, 8192, true, 10000},
                                         ToneCase{"Log60kAt190k", 190000, 4096, true, 60000}),
                         testing::PrintToStringParamName());

TEST(SpectrogramRowsTest, EveryBinIsShownOnALinearAxisWithFewerRowsThanBins) {
    const FrequencyAxis axis{100, 48000, false};
    const auto rows = MapRowsToBins(axis, 1024);
    ASSERT_EQ(rows.size(), 100U);
    EXPECT_EQ(rows.front().First, 0U);
    // 1024 points give the bins 0 to 512, and `Last` is itself part of the row.
    EXPECT_EQ(rows.back().Last, 512U);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Each row starts right after the one before, so no bin is lost between rows and none is
        // shown twice.
        EXPECT_EQ(rows[r].First, rows[r - 1].Last + 1) << "row " << r;
    }
}

TEST(SpectrogramRowsTest, AxesWithoutRoomGiveNoRows) {
    EXPECT_TRUE(MapRowsToBins({0, 48000, false}, 1024).empty());
    EXPECT_TRUE(MapRowsToBins({100, 0, false}, 1024).empty());
    // Half the rate below the log axis's 20 Hz.
    EXPECT_TRUE(MapRowsToBins({100, 30, true}, 1024).empty());
    // Below the logarithmic axis's 20 Hz there is no row, and -1 says so.
    EXPECT_EQ((FrequencyAxis{100, 48000, true}.RowOf(10.0)), -1);
    // Half the rate works out as 24000 / 24000 * 100 = 100, one past the end, and belongs to the
    // last row instead.
    EXPECT_EQ((FrequencyAxis{100, 48000, false}.RowOf(24000.0)), 99);
}

TEST(SpectrogramRowsTest, SilenceReadsTheFloor) {
    const std::vector<double> power(513, 0.0);
    const auto rows = MapRowsToBins({10, 48000, false}, 1024);
    // Filled with a value other than the floor, so that a row left unwritten would fail the test.
    std::vector<float> levels(10, 1.0F);
    RowLevels(power, rows, levels);
    for (const float level : levels) EXPECT_EQ(level, static_cast<float>(SilenceDbfs));
}

}  // namespace
