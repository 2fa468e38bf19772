// The spectrogram view: columns scroll left as new ones arrive at the right, a tone
// lights the row of its frequency, the recorded view pages through the recording's
// columns, and at 192,000 Hz every captured sample goes into the columns.
#include "program/analyser/spectrogram_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/colour_map.h"
#include "analysis/spectrogram_columns.h"
#include "program/analyser/recorded_spectrogram.h"
#include "program/analyser/spectrogram_axes.h"
#include "program/scope/time_base.h"
#include "program/view/middle_edits.h"
#include "program/view_fixture.h"

namespace {

std::vector<std::int16_t> Sine(double hertz, double rate, std::size_t count,
                               double amplitude = 0.5) {
    std::vector<std::int16_t> x(count);
    for (std::size_t n = 0; n < count; ++n) {
        x[n] = static_cast<std::int16_t>(
            std::lrint(amplitude * 32767 *
                       std::sin(2 * std::numbers::pi * hertz * static_cast<double>(n) / rate)));
    }
    return x;
}

// The colour map entry of a pixel's colour; -1 for a colour not in the map.
int MapIndexOf(TColor colour) {
    const auto table = ColourMapTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TColor entry = static_cast<TColor>(table[i].R) |
                             static_cast<TColor>(table[i].G) << 8 |
                             static_cast<TColor>(table[i].B) << 16;
        if (entry == colour) return static_cast<int>(i);
    }
    return -1;
}

class SpectrogramViewTest : public ViewFixture {
  protected:
    const BMFast& Frame() const { return *program.Drawing.DrawBitmap; }
    SpectrogramPlot Plot() const { return SpectrogramPlotOf(program); }
    // The pixels of plot column x (0 at the plot's left edge), top to bottom.
    std::vector<TColor> PlotColumn(int x) const {
        const SpectrogramPlot plot = Plot();
        std::vector<TColor> pixels;
        for (int y = plot.Top; y < plot.Top + plot.Height; ++y) {
            pixels.push_back(Frame().GetPixel(plot.Left + x, y));
        }
        return pixels;
    }
    // The map entry at `hertz` in plot column x.
    int IndexAt(int x, double hertz) const {
        const SpectrogramPlot plot = Plot();
        const FrequencyAxis axis{plot.Height, SpectrogramRate(program), program.LogFrequency};
        const int y = plot.Top + plot.Height - 1 - axis.RowOf(hertz);
        return MapIndexOf(Frame().GetPixel(plot.Left + x, y));
    }
    void Feed(const std::vector<std::int16_t>& samples) {
        FeedSpectrogram(program, samples.data(), samples.size());
    }
};

class ScrollTest : public SpectrogramViewTest, public testing::WithParamInterface<bool> {};

TEST_P(ScrollTest, ANewColumnAppearsAtTheRightAndOlderOnesMoveLeft) {
    program.Form.StartOscBtn.Click();  // stopped: the frames show only what is fed here
    program.View = ViewKind::Spectrogram;
    program.LogFrequency = GetParam();
    program.FftSize = 1024;
    program.SpectrogramOverlap = 0.0;
    const double rate = SpectrogramRate(program);
    const int last = Plot().Width - 1;
    ASSERT_GT(last, 10);

    Feed(Sine(1000, rate, 1024));
    ComposeSpectrogramFrame(program);
    ASSERT_EQ(SpectrogramColumnsMade(program), 1U);
    // The tone's column at the right edge: light at 1 kHz, the bottom of the map
    // far from it; nothing left of it yet.
    EXPECT_GT(IndexAt(last, 1000), 230);
    EXPECT_EQ(IndexAt(last, 8000), 0);
    EXPECT_EQ(IndexAt(last - 1, 1000), -1);
    const std::vector<TColor> toneColumn = PlotColumn(last);

    Feed(std::vector<std::int16_t>(3 * 1024 + 500, 0));
    ComposeSpectrogramFrame(program);
    EXPECT_EQ(SpectrogramColumnsMade(program), 4U);
    EXPECT_EQ(PlotColumn(last - 3), toneColumn);
    for (const int x : {last, last - 1, last - 2}) EXPECT_EQ(IndexAt(x, 1000), 0) << x;
    EXPECT_EQ(IndexAt(last - 4, 1000), -1);
}

INSTANTIATE_TEST_SUITE_P(Axes, ScrollTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Log" : "Linear"; });

TEST_F(SpectrogramViewTest, AFullImageDropsItsOldestColumn) {
    program.Form.StartOscBtn.Click();
    program.View = ViewKind::Spectrogram;
    program.FftSize = 1024;
    program.SpectrogramOverlap = 0.5;
    const double rate = SpectrogramRate(program);
    const int width = Plot().Width;
    // A tone column first, then as many silent ones as the plot is wide.
    Feed(Sine(2000, rate, 1024));
    Feed(std::vector<std::int16_t>(static_cast<std::size_t>(width + 1) * 512, 0));
    ComposeSpectrogramFrame(program);
    EXPECT_EQ(SpectrogramColumnsMade(program), static_cast<std::uint64_t>(width) + 2);
    for (int x = 0; x < width; ++x) ASSERT_LT(IndexAt(x, 2000), 10) << x;
}

TEST_F(SpectrogramViewTest, AChangedSettingStartsTheImageAfresh) {
    program.Form.StartOscBtn.Click();
    program.View = ViewKind::Spectrogram;
    program.FftSize = 1024;
    Feed(Sine(1000, SpectrogramRate(program), 4096));
    EXPECT_EQ(SpectrogramColumnsMade(program), 13U);  // hop 256
    program.FftSize = 2048;
    Feed(std::vector<std::int16_t>(1000, 0));
    EXPECT_EQ(SpectrogramColumnsMade(program), 0U);
    EXPECT_EQ(SpectrogramSamplesFed(program), 1000U);
    ComposeSpectrogramFrame(program);
    EXPECT_EQ(IndexAt(Plot().Width - 1, 1000), -1);
}

// Sound lost between two reads: the block in progress is dropped, and the next
// column is made from samples after the loss only.
TEST_F(SpectrogramViewTest, AColumnNeverSpansLostSound) {
    program.Form.StartOscBtn.Click();
    program.View = ViewKind::Spectrogram;
    program.FftSize = 1024;
    program.SpectrogramOverlap = 0.0;
    Feed(std::vector<std::int16_t>(1000, 0));
    program.SoundLostTick = 1234;
    Feed(std::vector<std::int16_t>(1000, 0));
    EXPECT_EQ(SpectrogramColumnsMade(program), 0U);
    Feed(std::vector<std::int16_t>(24, 0));
    EXPECT_EQ(SpectrogramColumnsMade(program), 1U);
    EXPECT_EQ(SpectrogramSamplesFed(program), 2024U);
}

TEST_F(SpectrogramViewTest, OtherViewsMakeNoColumns) {
    program.View = ViewKind::Spectrum;
    Feed(Sine(1000, 22050, 20000));
    EXPECT_EQ(SpectrogramSamplesFed(program), 0U);
}

TEST(SpectrogramAxesTest, FrequencyTicksOfBothAxes) {
    const auto texts = [](const std::vector<FrequencyTick>& ticks) {
        std::vector<std::string> all;
        for (const FrequencyTick& tick : ticks) all.push_back(tick.Text);
        return all;
    };
    // Linear to 11,025 Hz: every 2 kHz; to 96 kHz: every 20 kHz.
    EXPECT_EQ(texts(FrequencyTicks({300, 22050, false})),
              (std::vector<std::string>{"0", "2k", "4k", "6k", "8k", "10k"}));
    EXPECT_EQ(texts(FrequencyTicks({300, 192000, false})),
              (std::vector<std::string>{"0", "20k", "40k", "60k", "80k"}));
    // Logarithmic from 20 Hz to 24 kHz: 1, 2 and 5 of each decade, decades labelled.
    const auto log = FrequencyTicks({300, 48000, true});
    EXPECT_EQ(texts(log),
              (std::vector<std::string>{"", "", "100", "", "", "1k", "", "", "10k", ""}));
    EXPECT_EQ(log.front().Hertz, 20.0);
    EXPECT_EQ(log.back().Hertz, 20000.0);
    EXPECT_TRUE(FrequencyTicks({300, 30, true}).empty());
}

TEST_F(SpectrogramViewTest, TheLabelNamesTheSizeAndTheOverlap) {
    program.FftSize = 4096;
    program.SpectrogramOverlap = 0.875;
    program.FftWindow = WindowKind::BlackmanHarris;
    program.TopDb = -10;
    program.RangeDb = 90;
    // 512 samples at 22,050 Hz.
    EXPECT_EQ(SpectrogramLabel(program),
              "FFT 4096 Blackman-Harris, overlap 87.5 % (column every 23.2 ms), -10 to -100 dB");
}

// A recording of a 1 kHz tone for 20,000 samples, then 4 kHz for 20,000 more, at
// 22,050 Hz; the page is 563 pixels of 5 samples.
class RecordedSpectrogramTest : public SpectrogramViewTest {
  protected:
    void SetUp() override {
        SpectrogramViewTest::SetUp();
        std::vector<std::int16_t> sound = Sine(1000, 22050, 20000);
        const auto high = Sine(4000, 22050, 20000);
        sound.insert(sound.end(), high.begin(), high.end());
        Loaded(sound);
        program.View = ViewKind::Spectrogram;
        program.FftSize = 1024;
        program.SpectrogramOverlap = 0.5;
        Show();
    }
    void ShowPageAt(int firstSample) {
        Scroll(firstSample * 2);
        Tick(20);
        ASSERT_EQ(FirstShownSample(program), firstSample);
    }
};

TEST_F(RecordedSpectrogramTest, EachPageShowsTheColumnsOfItsSpan) {
    ShowPageAt(5000);
    for (const int x : {0, 200, 562}) {
        EXPECT_GT(IndexAt(x, 1000), 230) << x;
        EXPECT_LT(IndexAt(x, 4000), 60) << x;
    }
    ShowPageAt(30000);
    for (const int x : {0, 200, 562}) {
        EXPECT_LT(IndexAt(x, 1000), 60) << x;
        EXPECT_GT(IndexAt(x, 4000), 230) << x;
    }
    // Straddling the change at sample 20,000 (pixel 400 of this page): the columns
    // change within half a block (512 samples, about 100 pixels) of it.
    ShowPageAt(18000);
    EXPECT_GT(IndexAt(250, 1000), 230);
    EXPECT_LT(IndexAt(250, 4000), 60);
    EXPECT_GT(IndexAt(550, 4000), 230);
    EXPECT_LT(IndexAt(550, 1000), 60);
}

TEST_F(RecordedSpectrogramTest, PagingBackComputesNoColumnAgain) {
    ShowPageAt(0);
    const std::size_t firstPage = SpectrogramStateOf(program).Recorded.Columns.size();
    // 2,815 samples, columns every 512 whose middles lie in the page, and the ones
    // nearest pixels without a middle.
    EXPECT_GE(firstPage, 5U);
    EXPECT_LE(firstPage, 7U);
    ShowPageAt(10000);
    const std::size_t twoPages = SpectrogramStateOf(program).Recorded.Columns.size();
    EXPECT_GT(twoPages, firstPage);
    const std::vector<TColor> second = PlotColumn(100);
    ShowPageAt(0);
    ShowPageAt(10000);
    EXPECT_EQ(SpectrogramStateOf(program).Recorded.Columns.size(), twoPages);
    EXPECT_EQ(PlotColumn(100), second);
}

// Zero Middle lowers the span between the marks by 0.8 (1.9 dB) in the working copy,
// which the view then shows; further edits change that block in place, and the page
// shows each result.
TEST_F(RecordedSpectrogramTest, AnEditInPlaceIsShownOnTheNextFrame) {
    program.MarkBegin = 1000;
    program.MarkEnd = 15000;
    EditMiddle(program, MiddleEdit::Zero);
    ShowPageAt(5000);
    const int once = IndexAt(200, 1000);
    ASSERT_GT(once, 220);
    const SampleBlock shown = program.ShowData;
    for (int edit = 0; edit < 9; ++edit) EditMiddle(program, MiddleEdit::Zero);
    ASSERT_EQ(program.ShowData, shown);
    ShowPageAt(5000);
    // Nine more: 17.4 dB lower, 37 entries of the map over 120 dB.
    EXPECT_NEAR(IndexAt(200, 1000), once - 37, 2);
}

TEST_F(RecordedSpectrogramTest, PixelsPastTheRecordingsEndStayEmpty) {
    ShowPageAt(39000);  // 1,000 samples left: 200 pixels
    EXPECT_GT(IndexAt(199, 4000), 230);
    EXPECT_EQ(IndexAt(200, 4000), -1);
    EXPECT_EQ(IndexAt(562, 4000), -1);
}

TEST_F(RecordedSpectrogramTest, ARecordingShorterThanABlockShowsNoColumns) {
    Loaded(Sine(1000, 22050, 1000));
    program.FftSize = 2048;
    ShowPageAt(0);
    EXPECT_EQ(IndexAt(0, 1000), -1);
    EXPECT_TRUE(SpectrogramStateOf(program).Recorded.Columns.empty());
}

// One second of sound at 192,000 Hz through the running scope's reads: every sample
// the scope reads from the capture ring (counted here from its read position) is fed
// to the columns, which are as many as that many samples make.
TEST_F(SpectrogramViewTest, At192000HzEverySampleGoesIntoTheColumns) {
    program.Form.TrackBar3.SetPosition(IndexOfSampleRate(program, 192000));
    ASSERT_EQ(program.Audio.CaptureFormat.nSamplesPerSec, 192000U);
    program.View = ViewKind::Spectrogram;
    const std::int64_t ring = program.Audio.CaptureBufferDesc.dwBufferBytes;
    std::int64_t readBytes = 0;
    for (int tick = 0; tick < 50; ++tick) {
        const std::int64_t before = program.CaptureReadPos;
        Tick(20);
        readBytes += (program.CaptureReadPos - before + ring) % ring;
    }
    const auto read = static_cast<std::uint64_t>(readBytes / 2);
    EXPECT_GT(read, 190000U);
    EXPECT_EQ(SpectrogramSamplesFed(program), read);
    EXPECT_EQ(SpectrogramColumnsMade(program), ColumnCount(read, 8192, 2048));
    EXPECT_EQ(SpectrogramStateOf(program).Live.Image.Count(),
              static_cast<int>(ColumnCount(read, 8192, 2048)));
}

}  // namespace
