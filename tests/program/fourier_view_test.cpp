// The Fourier overlay from the buttons F-Spect and F-Curve and from the keys A, S, D,
// F: toggling, the modes that ignore a request, the spectra of tones of known
// periods with their caps, the frequency curve, and the frequency labels read off
// the frame at the tick above a drawn harmonic.
#include "program/fourier/fourier_view.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string_view>
#include <vector>

#include "program/fourier/key_commands.h"
#include "program/frame_text.h"
#include "program/recorder_fixture.h"
#include "program/scope/time_base.h"
#include "program/scope/trace.h"
#include "support/fixed_text.h"

namespace {

constexpr TColor OverlayRed = 0x5050FF;

struct Tone {
    int Periods;
    double Amplitude;
    bool Cosine = false;
};

// n samples holding each tone with exactly its number of periods in `span` samples.
std::vector<std::int16_t> Tones(int n, const std::vector<Tone>& tones, int span = 0) {
    if (span == 0) span = n;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        double v = 0;
        for (const Tone& t : tones) {
            const double angle = 2 * std::numbers::pi * t.Periods * k / span;
            v += t.Amplitude * (t.Cosine ? std::cos(angle) : std::sin(angle));
        }
        samples[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lrint(v));
    }
    return samples;
}

// A request as the user makes it: a button click or a typed character.
struct Request {
    const char* Name;
    std::function<void(Program&)> Make;
    std::int32_t Kind;
};

Request Key(const char* name, char key, std::int32_t kind) {
    return {name, [key](Program& p) { FormKeyPress(p, key); }, kind};
}

const std::vector<Request>& Requests() {
    static const std::vector<Request> requests = {
        {"FSpectButton", [](Program& p) { p.Form.FSButton.Click(); }, 3},
        {"FCurveButton", [](Program& p) { p.Form.FCurveButton.Click(); }, 0},
        Key("KeyUpperA", 'A', 0),
        Key("KeyLowerA", 'a', 0),
        Key("KeyUpperS", 'S', 1),
        Key("KeyLowerS", 's', 1),
        Key("KeyUpperD", 'D', 2),
        Key("KeyLowerD", 'd', 2),
        Key("KeyUpperF", 'F', 3),
        Key("KeyLowerF", 'f', 3),
    };
    return requests;
}

void PrintTo(const Request& r, std::ostream* os) {
    *os << r.Name;
}

std::string RequestName(const testing::TestParamInfo<Request>& info) {
    return info.param.Name;
}

// A stopped scope (Mode 8) whose screen the test fills.
class FourierViewTest : public RecorderFixture {
  protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        program.Form.StartOscBtn.Click();
        ASSERT_EQ(program.Mode, OperatingMode::ScopeStopped);
    }

    void Screen(const std::vector<std::int16_t>& samples) {
        std::copy(samples.begin(), samples.end(), program.ScopeBuffer.Samples());
        program.SampleCount = static_cast<std::int32_t>(samples.size());
    }

    std::span<const std::int16_t> Overlay(std::size_t count) const {
        return {program.OverlayTrace, count};
    }

    void Render() {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        ShowFrame(program);
    }
    const BMFast& Frame() const { return *program.Drawing.DrawBitmap; }
};

// Makes the request of this kind named `via`, or the first of this kind when `via` is
// empty: the spectra and their caps come the same way from buttons and keys.
void MakeRequest(Program& program, std::int32_t kind, std::string_view via) {
    for (const Request& r : Requests()) {
        if (r.Kind == kind && (via.empty() || via == r.Name)) {
            r.Make(program);
            return;
        }
    }
    ADD_FAILURE() << "no request " << via << " of kind " << kind;
}

class RequestTest : public FourierViewTest, public testing::WithParamInterface<Request> {};

TEST_P(RequestTest, ShowsItsViewThenRemovesIt) {
    Screen(Tones(1000, {{7, 1000}}));
    program.GridDirty = false;
    GetParam().Make(program);
    ASSERT_NE(program.OverlayTrace, nullptr);
    EXPECT_EQ(program.SpectrumKind, GetParam().Kind);
    // Every view changes the frequency labels at once.
    EXPECT_TRUE(program.GridDirty);
    EXPECT_EQ(program.OverlayBlockLength, 1000);

    program.GridDirty = false;
    GetParam().Make(program);
    EXPECT_EQ(program.OverlayTrace, nullptr);
    EXPECT_EQ(program.SpectrumKind, GetParam().Kind);
    EXPECT_TRUE(program.GridDirty);
}

TEST_P(RequestTest, EmptyScreenChangesNothing) {
    program.SampleCount = 0;
    program.GridDirty = false;
    program.SpectrumKind = 2;
    GetParam().Make(program);
    EXPECT_EQ(program.OverlayTrace, nullptr);
    EXPECT_FALSE(program.GridDirty);
    EXPECT_EQ(program.SpectrumKind, 2);
}

TEST_P(RequestTest, IgnoredWhileRecordingAndPlaying) {
    program.Form.StartOscBtn.Click();  // running again
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    GetParam().Make(program);
    EXPECT_EQ(program.OverlayTrace, nullptr);
    Ticks(500);
    program.Form.RecordBtn.Click();
    program.Form.PlaySoundBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Playing);
    GetParam().Make(program);
    EXPECT_EQ(program.OverlayTrace, nullptr);
    EXPECT_TRUE(sound.Played().size() == 1);  // the one playback, no smoothing's
}

TEST_P(RequestTest, IgnoredWhileRecordingLeavesAShownOverlay) {
    program.Form.StartOscBtn.Click();
    Tick(20);
    GetParam().Make(program);
    ASSERT_NE(program.OverlayTrace, nullptr);
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    GetParam().Make(program);
    EXPECT_NE(program.OverlayTrace, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ButtonsAndKeys, RequestTest, testing::ValuesIn(Requests()), RequestName);

TEST_F(FourierViewTest, AnotherKindWhileShownOnlyRemoves) {
    Screen(Tones(1000, {{7, 1000}}));
    program.Form.FSButton.Click();
    program.Form.FCurveButton.Click();
    EXPECT_EQ(program.OverlayTrace, nullptr);
    program.Form.FCurveButton.Click();
    ASSERT_NE(program.OverlayTrace, nullptr);
    EXPECT_EQ(program.SpectrumKind, 0);

    program.Form.FCurveButton.Click();
    FormKeyPress(program, 's');
    FormKeyPress(program, 'F');
    EXPECT_EQ(program.OverlayTrace, nullptr);
    EXPECT_EQ(program.SpectrumKind, 3);
}

// After a spectrum, the curve's labels replace the spectrum's at once: the two name
// different frequencies at the same tick.
TEST_F(FourierViewTest, CurveAfterASpectrumShowsItsOwnLabels) {
    Screen(Tones(program.ScreenSamples, {{110, 2000}}));
    const std::int32_t left = (Frame().Width - program.TraceWidth) / 2;
    const std::int32_t tickX = left + 1100 / program.SamplesPerPixel;
    const std::int32_t labelTop = Frame().Height - 90;
    const auto labelAtTick = [&] {
        return FixedText(
                   OverlayLabelHertz(program, 1100, 2 * std::numbers::pi / program.ScreenSeconds),
                   3) +
               " Hz";
    };

    program.Form.FSButton.Click();
    Render();
    const std::string spectrumLabel = labelAtTick();
    ASSERT_TRUE(FrameShowsText(Frame(), tickX, labelTop, spectrumLabel, TenPointFont, OverlayRed));

    program.Form.FCurveButton.Click();  // removes the spectrum
    Render();
    EXPECT_FALSE(FrameShowsText(Frame(), tickX, labelTop, spectrumLabel, TenPointFont, OverlayRed));

    program.Form.FCurveButton.Click();  // shows the curve
    Render();
    const std::string curveLabel = labelAtTick();
    ASSERT_NE(curveLabel, spectrumLabel);
    EXPECT_TRUE(FrameShowsText(Frame(), tickX, labelTop, curveLabel, TenPointFont, OverlayRed));

    program.Form.FCurveButton.Click();  // removes the curve
    Render();
    EXPECT_FALSE(FrameShowsText(Frame(), tickX, labelTop, curveLabel, TenPointFont, OverlayRed));
}

TEST_F(FourierViewTest, OtherCharactersDoNothing) {
    Screen(Tones(1000, {{7, 1000}}));
    for (const char key : {'x', 'G', ' ', '1', '\x7f'}) FormKeyPress(program, key);
    EXPECT_EQ(program.OverlayTrace, nullptr);
}

TEST_F(FourierViewTest, FrequencyCurveIsTheEnginesSynthesisOfTheScreen) {
    // A tone with content above the harmonics kept for 1000 samples (318).
    const std::vector<std::int16_t> samples = Tones(1000, {{5, 8000}, {400, 3000, true}});
    Screen(samples);
    program.Form.FCurveButton.Click();
    CscEngine reference;
    reference.BuildSinCosTable(1000);
    reference.AnalyseBlock(samples.data(), 1000);
    reference.SynthesiseBlock();
    const auto expected = reference.SynthBuffer().first(1000);
    const auto shown = Overlay(1000);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), expected.begin()));
    EXPECT_FALSE(std::equal(shown.begin(), shown.end(), samples.begin()));  // smoothed
}

struct SpectrumCase {
    const char* Name;
    std::int32_t Kind;
    int N;
    std::vector<Tone> Content;
    int Span;                  // samples holding each tone's periods; 0 for N
    std::map<int, int> Peaks;  // every other entry is 0
    int BlockLength;
    const char* Via = "";  // the request's name; the first of the kind when empty
};

void PrintTo(const SpectrumCase& c, std::ostream* os) {
    *os << c.Name;
}

class SpectrumTest : public FourierViewTest, public testing::WithParamInterface<SpectrumCase> {};

TEST_P(SpectrumTest, EntriesAreTheHarmonicsScaledAndCapped) {
    const SpectrumCase& c = GetParam();
    Screen(Tones(c.N, c.Content, c.Span));
    MakeRequest(program, c.Kind, c.Via);
    ASSERT_NE(program.OverlayTrace, nullptr);
    EXPECT_EQ(program.OverlayBlockLength, c.BlockLength);
    const std::size_t entries = std::min(c.N, CscEngine::SynthBufferLength);
    const auto shown = Overlay(entries);
    for (std::size_t j = 0; j < entries; ++j) {
        const auto peak = c.Peaks.find(static_cast<int>(j));
        EXPECT_EQ(shown[j], peak == c.Peaks.end() ? 0 : peak->second) << "entry " << j;
    }
}

// Harmonic m of a sine has the sign (-1)^m: the table starts at -pi. Coefficient x 100
// beyond the 16-bit range stays at the limit on its own side instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Tones, SpectrumTest,
    testing::Values(
        SpectrumCase{"AmplitudePeakAtThePeriods", 3, 1000, {{7, 1000}}, 0, {{7, 10000}}, 1000},
        SpectrumCase{
            "AmplitudeCappedAt32000", 3, 1000, {{7, 5000}}, 0, {{7, 32000}}, 1000, "KeyUpperF"},
        SpectrumCase{"AmplitudeOfSineAndCosineTogether",
                     3,
                     1000,
                     {{12, 600}, {12, 800, true}},
                     0,
                     {{12, 10000}},
                     1000},
        SpectrumCase{"AmplitudeStopsAtHarmonic620",
                     3,
                     4000,
                     {{620, 1000}, {700, 1000}},
                     0,
                     {{620, 10000}},
                     4000,
                     "KeyLowerF"},
        SpectrumCase{
            "AmplitudeOfTheFirst20000OfMore", 3, 25000, {{50, 1000}}, 20000, {{50, 10000}}, 20000},
        SpectrumCase{"SineOfOddHarmonicNegative", 1, 1000, {{7, 200}}, 0, {{7, -20000}}, 1000},
        SpectrumCase{"SineOfEvenHarmonicPositive", 1, 1000, {{8, 200}}, 0, {{8, 20000}}, 1000},
        SpectrumCase{
            "SineSaturatesBelow", 1, 1000, {{7, 1000}}, 0, {{7, -32768}}, 1000, "KeyLowerS"},
        SpectrumCase{"SineSaturatesAbove", 1, 1000, {{8, 1000}}, 0, {{8, 32767}}, 1000},
        SpectrumCase{"CosineOfASineIsZero", 2, 1000, {{7, 200}}, 0, {}, 1000},
        SpectrumCase{"CosineSaturates",
                     2,
                     1000,
                     {{9, 900, true}, {10, 2000, true}},
                     0,
                     {{9, -32768}, {10, 32767}},
                     1000,
                     "KeyLowerD"}),
    [](const testing::TestParamInfo<SpectrumCase>& info) { return info.param.Name; });

struct LabelCase {
    const char* Name;
    std::int32_t Kind;
    std::int32_t Rate;
    int SamplesPerPixel;
    int ScaleItem;  // F-Scale: 0 "0.01", 1 "0.1", 2 "1"
    Tone Content;
    std::int64_t TickOffset;  // samples from the left edge of the labelled tick above it
    const char* Via = "";     // the request's name; the first of the kind when empty
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.Name;
}

class FrequencyLabelTest : public FourierViewTest, public testing::WithParamInterface<LabelCase> {};

// The tone's harmonic is drawn at the x of a labelled tick, and that tick's label
// names the tone's frequency: periods x rate / samples on screen.
TEST_P(FrequencyLabelTest, PeakStandsUnderTheLabelOfItsFrequency) {
    const LabelCase& c = GetParam();
    program.Form.RadioGroup2.SetItemIndex(c.ScaleItem);
    program.Form.TrackBar2.SetPosition(c.SamplesPerPixel);
    program.Form.TrackBar3.SetPosition(IndexOfSampleRate(program, c.Rate));
    ASSERT_EQ(program.SampleRate, c.Rate);
    const int n = program.ScreenSamples;
    Screen(Tones(n, {c.Content}));
    MakeRequest(program, c.Kind, c.Via);
    Render();

    // The overlay's highest point above the centre line.
    const std::int32_t centreY = Frame().Height / 2;
    std::int32_t peakX = -1;
    for (std::int32_t y = 0; y < centreY && peakX < 0; ++y)
        for (std::int32_t x = 0; x < Frame().Width && peakX < 0; ++x)
            if (Frame().GetPixel(x, y) == OverlayRed) peakX = x;
    const std::int32_t left = (Frame().Width - program.TraceWidth) / 2;
    EXPECT_EQ(peakX, left + c.TickOffset / c.SamplesPerPixel);

    const std::int32_t labelTop = Frame().Height - 90;
    const double hertz = static_cast<double>(c.Content.Periods) * c.Rate / n;
    EXPECT_TRUE(FrameShowsText(Frame(), peakX, labelTop, FixedText(hertz, 3) + " Hz", TenPointFont,
                               OverlayRed))
        << FixedText(hertz, 3);
    EXPECT_TRUE(FrameShowsText(Frame(), left, labelTop, "0.000 Hz", TenPointFont, OverlayRed));
}

// At 22050 Hz a labelled tick comes every 1100 samples (5 ticks of 0.01 s); at 11025 Hz
// and one sample per pixel every tick of 110 samples is labelled.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FrequencyLabelTest,
    testing::Values(LabelCase{"AmplitudeAtDefaultScreen", 3, 22050, 5, 0, {110, 2000}, 1100},
                    LabelCase{
                        "AmplitudeAtScaleTenth", 3, 11025, 1, 1, {110, 2000}, 110, "KeyLowerF"},
                    LabelCase{"Sine", 1, 11025, 1, 0, {110, 200}, 110},
                    LabelCase{"Cosine", 2, 11025, 1, 0, {110, 200, true}, 110}),
    [](const testing::TestParamInfo<LabelCase>& info) { return info.param.Name; });

}  // namespace
