#include "program/scope/trace.h"

#include <array>
#include <cmath>

#include "drawing/bm_fast.h"
#include "drawing/memory_surface.h"
#include "program/frame_text.h"
#include "program/program_fixture.h"

namespace {

constexpr TColor Background = 0x103010;
constexpr TColor MinorLine = 0x604020;
constexpr TColor MajorLine = 0x807050;
constexpr TColor Yellow = 0x00FFFF;

// The row of a sample value on the 626 x 396 screen: the trace spans the grid's
// twenty steps of 17 rows (340 of TraceHeight's 356), so full scale meets the
// outer labels.
std::int32_t RowOf(double units) {
    return 198 - static_cast<std::int32_t>(std::lrint(units * 340 / 65536.0));
}

class TraceTest : public ProgramFixture {
  protected:
    void SetUp() override {
        Start();
        program.Form.StartOscBtn.Click();  // Mode 8: nothing but explicit renders draws
        program.SampleCount = 0;
    }

    void Render() {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        ShowFrame(program);
    }

    const BMFast& Frame() const { return *program.Drawing.DrawBitmap; }

    bool ShowsText(std::int32_t x, std::int32_t y, const std::string& text, std::int32_t fontHeight,
                   TColor ink = 0xFFFFFF) const {
        return FrameShowsText(Frame(), x, y, text, fontHeight, ink);
    }

    static constexpr std::int32_t TenPoints = -13;

    MemorySurface surface{626, 396};
};

TEST_F(TraceTest, GeometryOfTheDefaultWindow) {
    EXPECT_EQ(program.Drawing.ClipRect.Width, 626);
    EXPECT_EQ(program.Drawing.ClipRect.Height, 396);
    EXPECT_EQ(Frame().Width, 626);
    EXPECT_EQ(program.TraceWidth, 563);
    EXPECT_EQ(program.TraceHeight, 356);
    program.GridDirty = true;
    Render();
    const std::int32_t left = 31;
    const std::int32_t centreY = 198;
    const std::int32_t step = 17;
    // Horizontal lines: major at 0, 5 and 10 steps from the centre, minor between.
    for (int i = 1; i <= 10; ++i) {
        const TColor colour = i % 5 == 0 ? MajorLine : MinorLine;
        EXPECT_EQ(Frame().GetPixel(300, centreY + i * step), colour) << i;
        EXPECT_EQ(Frame().GetPixel(300, centreY - i * step), colour) << i;
    }
    EXPECT_EQ(Frame().GetPixel(300, centreY + 8), Background);
    // The zero line runs through the centre, the vertical axis at the trace's left.
    EXPECT_EQ(Frame().GetPixel(300, centreY), 0xFFD080u);
    EXPECT_EQ(Frame().GetPixel(left, 380), 0xFFD080u);
}

TEST_F(TraceTest, TimeAxisHasThirteenLinesWithEveryFifthLabelled) {
    program.GridDirty = true;
    Render();
    // tick 0.01 s = Round(220.5) = 220 samples = 44 pixels at 5 samples per pixel.
    const std::int32_t y = 100;  // between two horizontal lines
    int lines = 0;
    for (std::int32_t x = 32; x < 626; ++x) {
        const TColor pixel = Frame().GetPixel(x, y);
        if (pixel == MinorLine || pixel == MajorLine) {
            ++lines;
            const int n = lines;  // line 0 sits on the vertical axis at x = 31
            EXPECT_EQ(x, static_cast<std::int32_t>(std::lrint(31 + n * 220 * 0.2)));
            EXPECT_EQ(pixel, n % 5 == 0 ? MajorLine : MinorLine) << n;
        }
    }
    EXPECT_EQ(lines + 1, 13);
    const std::int32_t h = Frame().Height;
    EXPECT_TRUE(ShowsText(31, h - 40, "0 s", TenPoints));
    EXPECT_TRUE(ShowsText(31 + 220, h - 40, "0.05 s", TenPoints));
    EXPECT_FALSE(ShowsText(31 + 220, h - 40, "0.050 s", TenPoints));
    EXPECT_TRUE(ShowsText(31 + 440, h - 40, "0.1 s", TenPoints));
    EXPECT_TRUE(ShowsText(626 - 150, 10, "time scope 0.1277 s", TenPoints));
}

struct VoltCase {
    int Item;
    const char* Top;
    const char* Bottom;
    // The labels five steps from the centre: exact, never rounded to two decimals.
    const char* HalfUp;
    const char* HalfDown;
};

void PrintTo(const VoltCase& c, std::ostream* os) {
    *os << "YScopeItem" << c.Item;
}

class VoltLabelTest : public TraceTest, public testing::WithParamInterface<VoltCase> {};

TEST_P(VoltLabelTest, MajorLabelsFollowTheYScope) {
    program.Form.RadioGroup1.SetItemIndex(GetParam().Item);
    program.Form.StartOscBtn.Click();
    program.Form.StartOscBtn.Click();
    program.SampleCount = 0;
    Render();
    // Labels at x = 20 - 17 in the canvas's default font, on every grid (this one
    // is drawn a second time, after the time axis has set 10 points).
    program.GridDirty = true;
    Render();
    const std::int32_t fontHeight = BitmapCanvas::DefaultFontHeight;
    const std::int32_t half = std::abs(fontHeight) / 2;
    EXPECT_TRUE(ShowsText(3, 198 - 170 - half, GetParam().Top, fontHeight));
    EXPECT_TRUE(ShowsText(3, 198 + 170 - half, GetParam().Bottom, fontHeight));
    EXPECT_TRUE(ShowsText(3, 198 - 85 - half, GetParam().HalfUp, fontHeight));
    EXPECT_TRUE(ShowsText(3, 198 + 85 - half, GetParam().HalfDown, fontHeight));
    // The trace keeps its height whatever the labels say.
    EXPECT_EQ(program.TraceHeight, 356);
}

INSTANTIATE_TEST_SUITE_P(Items, VoltLabelTest,
                         testing::Values(VoltCase{0, "0.05", "-0.05", ".025", "-.025"},
                                         VoltCase{1, "0.50", "-0.50", "0.25", "-0.25"},
                                         VoltCase{2, "5.00", "-5.00", "2.50", "-2.50"}),
                         testing::PrintToStringParamName());

TEST_F(TraceTest, WithoutSamplesTheFrameIsTheGrid) {
    program.GridDirty = true;
    Render();
    EXPECT_TRUE(std::ranges::equal(Frame().Pixels(), program.GridBitmap.Pixels()));
}

TEST_F(TraceTest, TraceIsOpaqueAtOneSamplePerPixelAndTranslucentAbove) {
    std::int16_t* s = program.ScopeBuffer.Samples();
    // A flat line at 20000 lies above the centre, clear of the grid's rows.
    for (int i = 0; i < 100; ++i) s[i] = 20000;
    program.SampleCount = 100;
    const std::int32_t y = RowOf(20000);
    Render();  // 5 samples per pixel: half transparent, the background shows through
    EXPECT_EQ(Frame().GetPixel(40, y), 0x089787u);
    program.Form.TrackBar2.SetPosition(1);
    program.SampleCount = 100;
    Render();
    EXPECT_EQ(Frame().GetPixel(40, y), Yellow);
}

TEST_F(TraceTest, MarksAreDrawnAtTheirSamplesAndClippedLeftOfTheScreen) {
    program.Form.TrackBar2.SetPosition(1);
    program.MarkBegin = 100;
    program.MarkEnd = 20;  // 20 samples left of the shown page: x = 11, outside the trace area
    program.Form.ScrollBar1.SetRange(0, 100000);
    program.Form.ScrollBar1.SetPosition(80);  // the page starts at sample 40
    Render();
    const std::int32_t top = 198 - static_cast<std::int32_t>(std::lrint(20000 * 356 / 65536.0));
    EXPECT_EQ(Frame().GetPixel(31 + 60, 150), 0xFFFF00u);
    EXPECT_EQ(Frame().GetPixel(31 + 60, top - 2), Background);
    EXPECT_EQ(Frame().GetPixel(11, 150), 0xFFFF00u);
    program.MarkEnd = 1;  // far left: x = -8, wholly outside, nothing drawn
    Render();
    for (std::int32_t x = 0; x < 31; ++x) EXPECT_NE(Frame().GetPixel(x, 150), 0xFFFF00u) << x;
}

TEST_F(TraceTest, OverlayIsDrawnInRedWithFrequencyLabels) {
    std::array<std::int16_t, 20002> overlay{};
    overlay.fill(20000);
    program.OverlayTrace = overlay.data();
    program.SpectrumKind = 0;
    program.SampleCount = 50;
    program.GridDirty = true;
    Render();
    const std::int32_t y = RowOf(20000);
    EXPECT_EQ(Frame().GetPixel(33, y), 0x5050FFu);
    EXPECT_EQ(Frame().GetPixel(60, y), Background);  // 50 points at 5 per pixel end at x = 41
    // Frequency labels in red above the time labels: i x pi^2 x rate / (width x spp x scale)
    // at the tick i samples from the left.
    const std::int32_t h = Frame().Height;
    EXPECT_TRUE(ShowsText(31, h - 90, "0.000 Hz", TenPoints, 0x5050FF));
    EXPECT_TRUE(ShowsText(31 + 220, h - 90, "850.399 Hz", TenPoints, 0x5050FF));
    EXPECT_TRUE(ShowsText(31 + 220, h - 40, "0.05 s", TenPoints));
    EXPECT_TRUE(ShowsText(626 - 150, 10, "time scope 0.1277 s", TenPoints));
}

TEST_F(TraceTest, AmplitudeSpectrumIsStretchedByTheFrequencyScale) {
    // One harmonic at index 10: two pixels per harmonic at 5 samples per pixel and
    // scale 100, so its peak stands at x = 31 + 20.
    std::array<std::int16_t, 20002> spectrum{};
    spectrum[10] = 20000;
    program.OverlayTrace = spectrum.data();
    program.SpectrumKind = 3;
    program.SampleCount = 50;
    Render();
    const std::int32_t peak = RowOf(20000);
    EXPECT_EQ(Frame().GetPixel(51, peak), 0x5050FFu);
    EXPECT_NE(Frame().GetPixel(53, peak), 0x5050FFu);
    program.SpectrumKind = 1;  // the other kinds run one point per sample, like the trace
    Render();
    EXPECT_EQ(Frame().GetPixel(33, peak), 0x5050FFu);
}

}  // namespace
