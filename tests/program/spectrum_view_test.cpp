// The spectrum view: key V and its tool buttons change what it shows; a sine reads
// its frequency and level at the marker in every window; averaging and peak hold;
// the recorded view's spectrum is centred on the page; the distortion readout.
#include <algorithm>

#include "analysis/window.h"
#include "program/analyser_fixture.h"
#include "program/analyser/spectrum_analysis.h"
#include "program/analyser/spectrum_controls.h"
#include "program/analyser/spectrum_input.h"
#include "program/analyser/spectrum_readout.h"
#include "program/analyser/analyser_level_unit.h"
#include "program/analyser/spectrum_view.h"
#include "program/measure/measure_keys.h"
#include "program/scope/input_calibration.h"
#include "program/view_fixture.h"

namespace {

constexpr TColor SpectrumYellow = 0x0000FFFF;
constexpr TColor MarkerCyan = 0xFFFF00;
constexpr TColor HoldOrange = 0x002090FF;

using SpectrumView = AnalyserFixture;

const SpectrumAnalysis& LastOf(const Program& program) {
    return program.SpectrumView.Last;
}

TEST_F(SpectrumView, KeyVCyclesTheViewsInEitherCase) {
    EXPECT_EQ(program.View, ViewKind::Scope);
    EXPECT_EQ(ViewCaption(program), "View: scope");
    EXPECT_FALSE(AnalyserViewShown(program));
    const struct {
        char Key;
        ViewKind View;
        const char* Caption;
    } steps[] = {{'V', ViewKind::Spectrum, "View: spectrum"},
                 {'v', ViewKind::Spectrogram, "View: spectrogram"},
                 {'V', ViewKind::Scope, "View: scope"}};
    for (const auto& step : steps) {
        MeasureKeyPress(program, step.Key);
        EXPECT_EQ(program.View, step.View);
        EXPECT_EQ(ViewCaption(program), step.Caption);
        EXPECT_EQ(AnalyserViewShown(program), step.View != ViewKind::Scope);
        Tick(20);
        EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);  // the scope runs on
    }
}

// Each button steps its setting through all its values and back to the first.
TEST_F(SpectrumView, ToolButtonsStepThroughTheirSettings) {
    const struct {
        void (*Click)(Program&);
        std::string (*Caption)(const Program&);
        std::vector<std::string> Captions;
    } buttons[] = {
        {CycleFftSize, FftSizeCaption,
         {"8192 pt", "16384 pt", "32768 pt", "65536 pt", "1024 pt", "2048 pt", "4096 pt",
          "8192 pt"}},
        {CycleFftWindow, FftWindowCaption,
         {"Hann", "Blackman-Harris", "Flat-top", "Rectangular", "Hann"}},
        {ToggleLogFrequency, FrequencyAxisCaption, {"Lin Hz", "Log Hz", "Lin Hz"}},
        {CycleLevelRange, LevelRangeCaption,
         {"120 dB", "140 dB", "160 dB", "60 dB", "80 dB", "100 dB", "120 dB"}},
        {CycleAveraging, AveragingCaption,
         {"Avg off", "Exp 4", "Exp 8", "Exp 16", "Exp 32", "Mean 4", "Mean 8", "Mean 16",
          "Mean 32", "Avg off"}},
        {TogglePeakHold, PeakHoldCaption, {"Hold off", "Hold on", "Hold off"}},
    };
    for (const auto& button : buttons) {
        std::vector<std::string> seen{button.Caption(program)};
        for (std::size_t i = 1; i < button.Captions.size(); ++i) {
            button.Click(program);
            seen.push_back(button.Caption(program));
        }
        EXPECT_EQ(seen, button.Captions);
    }
}

// A 1 kHz sine at half scale: the marker at 1 kHz and -6.02 dBFS in every window,
// drawn on the frame; the settings shown follow the buttons.
TEST_F(SpectrumView, SineReadsItsFrequencyAndLevelInEveryWindow) {
    Capture(ToneSamples({{1000.0, 0.5}}, 22050, 441));
    ShowSpectrum();
    CaptureAtLeast(program.FftSize + 4410);
    for (const WindowKind window : AllWindowKinds) {
        SCOPED_TRACE(std::string(WindowName(window)));
        program.FftWindow = window;
        Tick(20);
        ASSERT_TRUE(Last().Valid);
        ASSERT_TRUE(Last().Peak);
        EXPECT_NEAR(Last().Peak->Hertz, 1000.0, 0.2);
        EXPECT_NEAR(Last().Peak->LevelDbfs, DbOf(0.5), 0.05);
        EXPECT_GT(PixelsOf(SpectrumYellow), 500);
        EXPECT_GT(PixelsOf(MarkerCyan), 20);
        EXPECT_NE(SpectrumSettingsLine(program, Last()).find(WindowName(window)),
                  std::string::npos);
        const auto lines = SpectrumReadoutLines(Last(), {"dBFS", 0.0});
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Marker 1000.", 0), 0u) << lines[0];
    }
    // The logarithmic axis and another size show the same peak.
    ToggleLogFrequency(program);
    CycleFftSize(program);
    CaptureAtLeast(program.FftSize);
    EXPECT_NEAR(Last().Peak->Hertz, 1000.0, 0.2);
    EXPECT_GT(PixelsOf(MarkerCyan), 20);
}

// Each frame is drawn afresh on the grid: after 1 kHz, then 3 kHz, then 5 kHz, only
// the 5 kHz peak stands in the frame, with nothing left of the earlier ones.
TEST_F(SpectrumView, EachFrameShowsOnlyTheNewestSpectrum) {
    ShowSpectrum();
    for (const double hertz : {1000.0, 3000.0, 5000.0}) {
        Capture(ToneSamples({{hertz, 0.5}}, 22050, 441));
        CaptureAtLeast(program.FftSize + 4410);
    }
    ASSERT_TRUE(Last().Peak);
    EXPECT_NEAR(Last().Peak->Hertz, 5000.0, 0.5);
    const BMFast& frame = *program.Drawing.DrawBitmap;
    // The columns with the spectrum's colour in the frame's top third: one peak.
    int first = frame.Width;
    int last = -1;
    for (int x = 0; x < frame.Width; ++x) {
        for (int y = 0; y < frame.Height / 3; ++y) {
            if (frame.GetPixel(x, y) == SpectrumYellow) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ASSERT_GE(last, first);
    EXPECT_LT(last - first, 12) << "peaks from column " << first << " to " << last;
}

// On a calibrated input the levels are in dBV: a sine at half of full scale on an
// input whose full scale is 2 V peak is 1 V peak, 1/sqrt 2 V rms: -3.01 dBV.
TEST_F(SpectrumView, CalibratedInputReadsInDbv) {
    Capture(ToneSamples({{1000.0, 0.5}}, 22050, 441));
    ShowSpectrum();
    ASSERT_FALSE(program.Audio.CaptureDeviceModule.empty());
    SetDeviceCalibration(program, program.Audio.CaptureDeviceModule, {2.0, "calibrated input"});
    const LevelUnit unit = AnalyserLevelUnit(program);
    EXPECT_EQ(unit.Name, "dBV");
    CaptureAtLeast(program.FftSize + 4410);
    ASSERT_TRUE(Last().Peak);
    EXPECT_NEAR(Last().Peak->LevelDbfs + unit.OffsetDb, -3.01, 0.05);
    const auto lines = SpectrumReadoutLines(Last(), unit);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("dBV"), std::string::npos) << lines[0];
    ForgetDeviceCalibration(program, program.Audio.CaptureDeviceModule);
    EXPECT_EQ(AnalyserLevelUnit(program).Name, "dBFS");
}

// The tone bin's level after spectra of known amplitudes were fed in turn.
class SpectrumAveraging : public AnalyserFixture {
  protected:
    void SetUp() override {
        AnalyserFixture::SetUp();
        program.Form.StartOscBtn.Click();  // stopped: only the blocks fed here count
        ShowSpectrum();
        program.FftSize = 4096;
        program.FftWindow = WindowKind::FlatTop;
    }
    // Feeds one FFT's worth of a 1 kHz sine and returns the marker's amplitude
    // (shown) and the held amplitude at the same bin.
    std::pair<double, double> Feed(double amplitude) {
        const auto block = ToneSamples({{1000.0, amplitude}}, 22050, 4096);
        FeedAnalyser(program, block.data(), block.size());
        const SpectrumAnalysis& analysis = UpdateSpectrumAnalysis(program);
        EXPECT_TRUE(analysis.Peak);
        const std::size_t bin = analysis.Peak->Bin;
        return {analysis.Shown.Amplitude[bin], analysis.Held.empty() ? 0.0 : analysis.Held[bin]};
    }
};

TEST_F(SpectrumAveraging, ExponentialAndLinearMeansOfPower) {
    // Power averages: exp 4 gives a^2 + (b^2 - a^2) / 4; the mean of 4 over two
    // spectra (a^2 + b^2) / 2.
    const double a = 0.2;
    const double b = 0.6;
    const struct {
        int Clicks;  // of the averaging button from off
        double Expected;
    } cases[] = {{0, b},
                 {1, std::sqrt(a * a + (b * b - a * a) / 4)},
                 {5, std::sqrt((a * a + b * b) / 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Clicks);
        program.SpectrumView.Averaging = AveragingKind::Off;
        for (int i = 0; i < c.Clicks; ++i) CycleAveraging(program);
        // A change of setting restarts the average, so the two spectra are all it holds.
        Feed(a);
        const double shown = Feed(b).first;
        EXPECT_NEAR(DbOf(shown), DbOf(c.Expected), 0.02);
    }
}

TEST_F(SpectrumAveraging, PeakHoldKeepsTheHighestUntilReset) {
    TogglePeakHold(program);
    Feed(0.5);
    const auto [shown, held] = Feed(0.1);
    EXPECT_NEAR(DbOf(shown), DbOf(0.1), 0.02);
    EXPECT_NEAR(DbOf(held), DbOf(0.5), 0.02);
    ComposeSpectrumFrame(program);
    EXPECT_GT(PixelsOf(HoldOrange), 100);

    ResetPeakHoldClick(program);
    EXPECT_NEAR(DbOf(UpdateSpectrumAnalysis(program).Held[Last().Peak->Bin]), DbOf(0.1), 0.02);
    EXPECT_NEAR(DbOf(Feed(0.05).second), DbOf(0.1), 0.02);

    TogglePeakHold(program);
    EXPECT_TRUE(UpdateSpectrumAnalysis(program).Held.empty());
}

// 1 kHz with its 2nd harmonic at -40 dB and its 3rd at -50 dB: THD 1.049 %.
TEST_F(SpectrumView, ReadoutGivesTheThdOfKnownHarmonics) {
    Capture(ToneSamples({{1000.0, 0.5}, {2000.0, 0.005}, {3000.0, 0.5 * std::pow(10.0, -2.5)}},
                        22050, 441));
    ShowSpectrum();
    program.FftWindow = WindowKind::BlackmanHarris;
    program.FftSize = 16384;
    CaptureAtLeast(program.FftSize + 4410);
    ASSERT_TRUE(Last().Distortion);
    const SineDistortion& d = *Last().Distortion;
    EXPECT_NEAR(d.FundamentalHertz, 1000.0, 0.1);
    EXPECT_NEAR(d.ThdPercent, 1.049, 0.005);
    EXPECT_NEAR(d.ThdDb, -39.59, 0.05);
    EXPECT_GT(d.SnrDb, 80.0);  // 16-bit rounding only
    const auto lines = SpectrumReadoutLines(Last(), {"dBFS", 0.0});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "THD 1.049 %  -39.59 dB"), lines.end());
    // Harmonics that do not stand out of the noise give no figure to read.
    SpectrumAnalysis clean = Last();
    clean.Distortion->ThdPercent = 0.0;
    clean.Distortion->ThdDb = SilenceDbfs;
    const auto cleanLines = SpectrumReadoutLines(clean, {"dBFS", 0.0});
    EXPECT_NE(std::find(cleanLines.begin(), cleanLines.end(), "THD below the noise"),
              cleanLines.end());
}

// The recorded view: 2 kHz around the centre of the page at 3 s, 500 Hz elsewhere,
// and 3 kHz in the recording's last 8,192 samples. The spectrum of 8,192 points,
// wider than the page, is taken of real samples only: at full level.
class RecordedSpectrum : public ViewFixture {};

TEST_F(RecordedSpectrum, CentredOnThePageAndInsideTheRecording) {
    constexpr int Rate = 22050;
    constexpr int Size = 8192;
    const std::int32_t pageSamples = program.ScreenBytes / 2;
    ASSERT_GT(pageSamples, 1000);
    ASSERT_LT(pageSamples, Size);
    std::vector<std::int16_t> recording = ToneSamples({{500.0, 0.5}}, Rate, 5 * Rate);
    const auto put = [&](std::size_t first, double hertz) {
        const auto tone = ToneSamples({{hertz, 0.5}}, Rate, Size, first);
        std::copy(tone.begin(), tone.end(), recording.begin() + static_cast<std::ptrdiff_t>(first));
    };
    const std::size_t pageFirst = 3 * Rate;
    put(pageFirst + pageSamples / 2 - Size / 2, 2000.0);
    put(recording.size() - Size, 3000.0);
    Loaded(recording);
    Show();
    while (program.View != ViewKind::Spectrum) CycleView(program);
    program.FftSize = Size;
    program.FftWindow = WindowKind::FlatTop;

    const struct {
        std::size_t FirstByte;
        double Hertz;
    } pages[] = {{2 * pageFirst, 2000.0},
                 {2 * (recording.size() - static_cast<std::size_t>(pageSamples)), 3000.0},
                 {0, 500.0}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Hertz);
        Scroll(static_cast<int>(page.FirstByte));
        Tick(20);
        const SpectrumAnalysis& last = LastOf(program);
        ASSERT_TRUE(last.Valid);
        EXPECT_TRUE(last.Recorded);
        ASSERT_TRUE(last.Peak);
        EXPECT_NEAR(last.Peak->Hertz, page.Hertz, 0.5);
        EXPECT_NEAR(last.Peak->LevelDbfs, DbOf(0.5), 0.05);
    }
}

// A recording just taken (the view reads it as recorded, not from a working copy):
// the spectrum's samples are the recording's own around the page's centre, moved
// inward at its end, and only a recording shorter than the FFT is padded.
TEST_F(RecordedSpectrum, TakesTheRecordingsOwnSamplesAroundThePage) {
    Record(1000);
    program.Form.RecordBtn.Click();
    Show();
    ASSERT_FALSE(program.ShowFromMemory);
    const std::span<const std::int16_t> recorded = program.RecordedData.Samples();
    const auto total = static_cast<std::int64_t>(recorded.size());
    const std::int64_t page = program.ScreenBytes / 2;
    ASSERT_GT(total, 8192 + page);
    const struct {
        int Size;
        std::int64_t PageFirst;
        std::int64_t First;  // of the FFT's samples in the recording
    } cases[] = {{8192, 10000, 10000 + page / 2 - 4096},
                 {8192, total - page, total - 8192},
                 {8192, 0, 0},
                 {1024, 0, page / 2 - 512},
                 {65536, 5000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size) + " points, page at " + std::to_string(c.PageFirst));
        Scroll(static_cast<int>(2 * c.PageFirst));
        Tick(20);
        SpectrumInput input;
        ASSERT_TRUE(GatherSpectrumInput(program, c.Size, input));
        EXPECT_EQ(input.FirstSample, c.First);
        ASSERT_EQ(input.Samples.size(), static_cast<std::size_t>(c.Size));
        const std::int64_t real = std::min<std::int64_t>(c.Size, total - c.First);
        const auto expected = recorded.subspan(static_cast<std::size_t>(c.First),
                                               static_cast<std::size_t>(real));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), input.Samples.begin()));
        EXPECT_TRUE(std::all_of(input.Samples.begin() + real, input.Samples.end(),
                                [](std::int16_t v) { return v == 0; }));
    }
}

}  // namespace
