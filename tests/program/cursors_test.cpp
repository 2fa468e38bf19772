// The scope's cursors and the drags on the paint box: the key C's cycle, the
// readout's times and levels, the drags of the cursors and of the trigger point
// marker, the recorded view's times, and a frame left as it was while they are off.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/memory_surface.h"
#include "program/measure/cursors.h"
#include "program/measure/measure_keys.h"
#include "program/measure/paint_box_mouse.h"
#include "program/program_fixture.h"
#include "program/scope/input_calibration.h"
#include "program/scope/trace.h"
#include "program/view_fixture.h"

namespace {

constexpr TColor CursorPink = 0xFF80FF;

class CursorsTest : public ProgramFixture {
  protected:
    std::int32_t Left() const {
        return (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    }
    std::int32_t CentreY() const { return program.Drawing.ClipRect.Height / 2; }
    // The row of the grid line `steps` grid steps above the centre line.
    std::int32_t GridRow(std::int32_t steps) const {
        return CentreY() - steps * (program.TraceHeight / 20);
    }
    void Cursors(CursorMode mode) {
        while (program.Cursors != mode) MeasureKeyPress(program, 'C');
    }
    // A press, a move and a release of the left button.
    bool DragFrom(std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY) {
        if (!PaintBoxMouseDown(program, x, y)) return false;
        EXPECT_TRUE(PaintBoxMouseMove(program, (x + toX) / 2, (y + toY) / 2));
        EXPECT_TRUE(PaintBoxMouseUp(program, toX, toY));
        return true;
    }
    std::vector<std::uint8_t> Render() {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        const BMFast& bitmap = *program.Drawing.DrawBitmap;
        return {bitmap.Bits, bitmap.Bits + bitmap.Width * bitmap.Height * 4};
    }
};

TEST_F(CursorsTest, KeyCCyclesOffTimeLevelBoth) {
    Start();
    EXPECT_EQ(program.Cursors, CursorMode::Off);
    const CursorMode cycle[] = {CursorMode::Time, CursorMode::Level, CursorMode::Both,
                                CursorMode::Off, CursorMode::Time};
    for (const CursorMode expected : cycle) {
        MeasureKeyPress(program, 'C');
        EXPECT_EQ(program.Cursors, expected);
        EXPECT_EQ(CursorsShownNow(program), expected != CursorMode::Off);
    }
    // Not in the idle program, and not in the spectrum views.
    program.Form.StartOscBtn.Click();
    EXPECT_TRUE(CursorsShownNow(program));  // stopped
    program.View = ViewKind::Spectrum;
    EXPECT_FALSE(CursorsShownNow(program));
    EXPECT_FALSE(PaintBoxMouseDown(program, TimeCursorX(program, 0), 100));
}

struct TimeCase {
    int SamplesPerPixel;
    const char* Text;
};

class CursorTimes : public CursorsTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(CursorTimes, DeltaAndFrequencyOfTheColumnsBetween) {
    Start();
    program.Form.TrackBar2.SetPosition(GetParam().SamplesPerPixel);
    ASSERT_EQ(program.SamplesPerPixel, GetParam().SamplesPerPixel);
    Cursors(CursorMode::Time);
    ASSERT_TRUE(DragFrom(TimeCursorX(program, 0), 200, Left() + 50, 200));
    ASSERT_TRUE(DragFrom(TimeCursorX(program, 1), 200, Left() + 260, 200));
    EXPECT_EQ(CursorTimeReadout(program), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    SamplesPerPixel, CursorTimes,
    testing::Values(
        TimeCase{1, "t1 2.268 ms  t2 11.791 ms  \u0394t 9.524 ms  1/\u0394t 105.0 Hz"},
        TimeCase{5, "t1 11.338 ms  t2 58.957 ms  \u0394t 47.619 ms  1/\u0394t 21.00 Hz"},
        TimeCase{10, "t1 22.676 ms  t2 117.914 ms  \u0394t 95.238 ms  1/\u0394t 10.50 Hz"}));

struct LevelCase {
    int YScopeItem;
    const char* Text;
    // The input's calibration in volts per full-scale sample; 0 for none.
    double VoltsPerFullScale = 0.0;
};

class CursorLevels : public CursorsTest, public testing::WithParamInterface<LevelCase> {};

// Calibrated, the grid's labels are true volts and the trace is scaled to meet
// them: a cursor on a grid line reads its label whatever the calibration.
TEST_P(CursorLevels, OnTheGridLinesTheyReadTheLabels) {
    Start();
    if (GetParam().VoltsPerFullScale > 0.0) {
        ASSERT_FALSE(program.Audio.CaptureDeviceModule.empty());
        SetDeviceCalibration(program, program.Audio.CaptureDeviceModule,
                             {GetParam().VoltsPerFullScale, "calibrated input"});
    }
    program.Form.RadioGroup1.SetItemIndex(GetParam().YScopeItem);
    Cursors(CursorMode::Level);
    // Onto the grid lines five steps above and below the centre, labelled 0.025,
    // 0.25 or 2.5 volts.
    ASSERT_TRUE(DragFrom(Left() + 100, LevelCursorY(program, 0), Left() + 100, GridRow(5)));
    ASSERT_TRUE(DragFrom(Left() + 100, LevelCursorY(program, 1), Left() + 100, GridRow(-5)));
    EXPECT_EQ(LevelCursorY(program, 0), GridRow(5));
    EXPECT_EQ(CursorLevelReadout(program), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    YScope, CursorLevels,
    testing::Values(LevelCase{0, "V1 0.0250 v  V2 -0.0250 v  \u0394V -0.0500 v"},
                    LevelCase{1, "V1 0.250 v  V2 -0.250 v  \u0394V -0.500 v"},
                    LevelCase{2, "V1 2.50 v  V2 -2.50 v  \u0394V -5.00 v"},
                    LevelCase{0, "V1 0.0250 v  V2 -0.0250 v  \u0394V -0.0500 v", 0.0123},
                    LevelCase{1, "V1 0.250 v  V2 -0.250 v  \u0394V -0.500 v", 3.7},
                    LevelCase{2, "V1 2.50 v  V2 -2.50 v  \u0394V -5.00 v", 1.9}));

// The level a cursor reads is the calibrated volts of the samples under it.
TEST_F(CursorsTest, CalibratedCursorReadsTheVoltsOfTheSampleItStandsOn) {
    Start();
    SetDeviceCalibration(program, program.Audio.CaptureDeviceModule, {2.0, "calibrated input"});
    Cursors(CursorMode::Level);
    // 0.02 V is 327.68 sample units on this input, drawn 40 times taller than
    // nominal to meet the 0.1 v range's labels: a fifth of the trace's height up.
    const double units = 0.02 / (2.0 / 32768.0);
    const std::int32_t row = static_cast<std::int32_t>(
        std::lrint(CentreY() - units * TraceGain(program) * program.TraceHeight / 65536.0));
    ASSERT_TRUE(DragFrom(Left() + 100, LevelCursorY(program, 0), Left() + 100, row));
    EXPECT_EQ(LevelCursorY(program, 0), row);
    // Within half a row: 0.1 V over the trace's height.
    EXPECT_NEAR(LevelCursorVolts(program, 0), 0.02, 0.05 / program.TraceHeight);
}

TEST_F(CursorsTest, ADragTakesTheNearestCursorAndStaysOnTheTrace) {
    Start();
    Cursors(CursorMode::Both);
    // Nowhere near a cursor: the press is not taken, and a move drags nothing.
    const std::int32_t between = (TimeCursorX(program, 0) + TimeCursorX(program, 1)) / 2;
    EXPECT_FALSE(PaintBoxMouseDown(program, between, CentreY()));
    EXPECT_FALSE(PaintBoxMouseMove(program, between + 10, CentreY()));
    EXPECT_FALSE(PaintBoxMouseUp(program, between + 10, CentreY()));
    // Beyond the grab distance.
    EXPECT_FALSE(PaintBoxMouseDown(program, TimeCursorX(program, 0) + CursorGrabDistance + 1,
                                   CentreY()));
    // Two pixels from time cursor 2 and four from level cursor 1: the time cursor.
    const std::int32_t level1Row = LevelCursorY(program, 0);
    const std::int32_t time2 = TimeCursorX(program, 1);
    ASSERT_TRUE(DragFrom(time2 - 2, level1Row + 4, Left() + program.TraceWidth + 40, 0));
    EXPECT_EQ(TimeCursorX(program, 1), Left() + program.TraceWidth);  // held at the right edge
    EXPECT_EQ(LevelCursorY(program, 0), level1Row);
    // A level cursor dragged above the screen stops at its top edge, a little
    // beyond full scale (which meets the top label).
    ASSERT_TRUE(DragFrom(Left() + 30, level1Row, Left() + 30, -500));
    EXPECT_DOUBLE_EQ(program.LevelCursor[0], 32767.0 / TraceGain(program));
    // The time cursor dragged left of the trace stops at its left edge: t = 0.
    ASSERT_TRUE(DragFrom(TimeCursorX(program, 0), 300, 0, 300));
    EXPECT_EQ(TimeCursorSeconds(program, 0), 0.0);
}

TEST_F(CursorsTest, DraggingTheTriggerMarkerSetsThePointInTenPercentSteps) {
    Start();
    const std::int32_t top = TriggerMarkerBand - 5;
    // The trigger off: no marker to drag.
    EXPECT_FALSE(PaintBoxMouseDown(program, Left() + program.TraceWidth / 2, top));
    MeasureKeyPress(program, 'T');
    const struct {
        double Fraction;
        std::int32_t Percent;
    } steps[] = {{0.5, 50}, {0.04, 0}, {0.06, 10}, {0.74, 70}, {0.96, 100}, {1.5, 100},
                 {-0.2, 0}, {0.31, 30}};
    ASSERT_TRUE(PaintBoxMouseDown(program, Left(), top));
    for (const auto& step : steps) {
        program.GridDirty = false;
        const std::int32_t before = program.TriggerPointPercent;
        const auto x = static_cast<std::int32_t>(Left() + step.Fraction * program.TraceWidth);
        EXPECT_TRUE(PaintBoxMouseMove(program, x, top + 40));  // the drag may wander down
        EXPECT_EQ(program.TriggerPointPercent, step.Percent) << step.Fraction;
        // The time labels count from the crossing: the grid is drawn again on a change.
        EXPECT_EQ(program.GridDirty, before != step.Percent) << step.Fraction;
    }
    EXPECT_TRUE(PaintBoxMouseUp(program, Left() + program.TraceWidth * 3 / 10, top));
    EXPECT_EQ(program.TriggerPointPercent, 30);
    EXPECT_FALSE(PaintBoxMouseMove(program, Left() + program.TraceWidth, top));
    EXPECT_EQ(program.TriggerPointPercent, 30);
    // Below the band a press is no marker drag (and with the cursors off, nothing).
    EXPECT_FALSE(PaintBoxMouseDown(program, Left(), TriggerMarkerBand));
}

TEST_F(CursorsTest, TimesCountFromTheCrossingWithTheTriggerPointInside) {
    Start();
    MeasureKeyPress(program, 'T');
    for (int step = 0; step < 5; ++step) MeasureKeyPress(program, ']');
    Cursors(CursorMode::Time);
    ASSERT_TRUE(DragFrom(TimeCursorX(program, 0), 200, Left() + program.TraceWidth / 2, 200));
    ASSERT_TRUE(DragFrom(TimeCursorX(program, 1), 200, Left(), 200));
    // Cursor 1 on the crossing reads 0; cursor 2 at the left edge half a screen before.
    EXPECT_NEAR(TimeCursorSeconds(program, 0), 0.0, 0.5 * program.SamplesPerPixel / 22050.0);
    EXPECT_DOUBLE_EQ(TimeCursorSeconds(program, 1),
                     -static_cast<double>(program.ScreenSamples / 2) / 22050.0);
}

TEST_F(CursorsTest, FrameIsUnchangedWhileOffAndCursorsNeverTouchTheSamples) {
    MemorySurface surface{626, 396};
    VirtualSignal tone;
    sound.SetSignal(tone);
    Start();
    program.Form.PaintBox1.Surface = &surface;
    for (int frame = 0; frame < 10; ++frame) Tick(20);
    program.Form.StartOscBtn.Click();  // stopped: the frames differ only by what is drawn
    const std::vector<std::int16_t> samples(program.ScopeBuffer.Samples(),
                                            program.ScopeBuffer.Samples() + program.SampleCount);
    const std::vector<std::uint8_t> off = Render();
    const BMFast& bitmap = *program.Drawing.DrawBitmap;
    for (const CursorMode mode : {CursorMode::Time, CursorMode::Level, CursorMode::Both}) {
        Cursors(mode);
        const std::vector<std::uint8_t> on = Render();
        // Only cursor lines and the readout's lines differ from the frame without them.
        std::size_t pink = 0;
        for (std::int32_t y = 0; y < bitmap.Height; ++y) {
            for (std::int32_t x = 0; x < bitmap.Width; ++x) {
                const std::size_t at =
                    (static_cast<std::size_t>(bitmap.Height - 1 - y) * bitmap.Width + x) * 4;
                if (std::memcmp(&off[at], &on[at], 4) == 0) continue;
                if (bitmap.GetPixel(x, y) == CursorPink) {
                    ++pink;
                    continue;
                }
                ASSERT_TRUE(y >= 24 && y < 24 + 28 && x >= Left() + 6) << x << ", " << y;
            }
        }
        EXPECT_GT(pink, 300u) << static_cast<int>(mode);
        const bool times = mode != CursorMode::Level;
        for (const std::int32_t y : {100, 300}) {
            EXPECT_EQ(bitmap.GetPixel(TimeCursorX(program, 0), y) == CursorPink, times) << y;
        }
        EXPECT_EQ(std::vector<std::int16_t>(program.ScopeBuffer.Samples(),
                                            program.ScopeBuffer.Samples() + program.SampleCount),
                  samples);
    }
    Cursors(CursorMode::Off);
    EXPECT_EQ(Render(), off);
}

class RecordedCursorsTest : public ViewFixture {};

TEST_F(RecordedCursorsTest, TimesCountFromTheRecordingsStart) {
    Loaded(std::vector<std::int16_t>(22050 * 3, 0));  // 3 s at 22050 Hz
    program.Form.PaintBox1.Surface = &surface;
    Show();
    MeasureKeyPress(program, 'C');
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    ASSERT_TRUE(PaintBoxMouseDown(program, TimeCursorX(program, 0), 200));
    ASSERT_TRUE(PaintBoxMouseUp(program, left + 50, 200));
    const struct {
        int Bytes;
        const char* Text;
    } pages[] = {{0, "t1 11.338 ms"}, {22050, "t1 511.338 ms"}, {2 * 33075, "t1 1.5113 s"}};
    for (const auto& page : pages) {
        Scroll(page.Bytes);
        Tick(20);
        EXPECT_EQ(CursorTimeReadout(program).substr(0, std::string(page.Text).size()), page.Text);
        // The cursor at the left edge reads what the grid's first time label says.
        EXPECT_DOUBLE_EQ(CursorTimeOffset(program), program.TimeOffset) << page.Bytes;
    }
}

}  // namespace
