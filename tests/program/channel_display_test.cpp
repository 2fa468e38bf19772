// Channel 2 on the time display: its trace, the channels' positions, their markers
// and keys, and the one-channel picture left exactly as it was.
#include <gtest/gtest.h>

#include <string>

#include "program/channel_display_fixture.h"
#include "program/measure/measure_keys.h"
#include "program/measure/paint_box_mouse.h"
#include "program/scope/channel_positions.h"
#include "program/scope/input_calibration.h"
#include "program/shell/program.h"

namespace {

// Translucent yellow and cyan over the grid's background or its lines: the
// colour's own channels stay high, the missing one low.
bool IsYellowish(TColor pixel) {
    return (pixel & 0xFF) >= 0x80 && (pixel >> 16) < 0x50;
}

bool IsCyanish(TColor pixel) {
    return (pixel >> 16) >= 0x80 && (pixel & 0xFF) < 0x50;
}

std::int32_t RowOf(double sample) {
    return static_cast<std::int32_t>(
        std::nearbyint(198 - sample * ChannelDisplayFixture::RowsPerUnit));
}

class ChannelDisplayTest : public ChannelDisplayFixture {};

TEST_F(ChannelDisplayTest, Channel2IsDrawnInCyanOverChannel1OnTheSameScale) {
    Fill(Level(-8000), Level(8000));
    Compose();  // 5 samples per pixel: both translucent
    EXPECT_EQ(RowsWhere(300, IsYellowish), std::vector<std::int32_t>{RowOf(-8000)});
    EXPECT_EQ(RowsWhere(300, IsCyanish), std::vector<std::int32_t>{RowOf(8000)});
    // Channel 2 covers the same screen of samples as channel 1: both end at the
    // last column of the trace.
    EXPECT_TRUE(IsCyanish(Frame().GetPixel(31 + 562, RowOf(8000))));
    EXPECT_FALSE(IsCyanish(Frame().GetPixel(31 + 564, RowOf(8000))));

    program.Form.TrackBar2.SetPosition(1);  // one sample per pixel: opaque lines
    program.SampleCount = program.ScreenSamples;
    Fill(Level(-8000), Level(8000));
    Compose();
    EXPECT_EQ(Frame().GetPixel(300, RowOf(8000)), Cyan);
    EXPECT_EQ(Frame().GetPixel(300, RowOf(-8000)), Yellow);
}

TEST_F(ChannelDisplayTest, Channel2TakesChannel1sCalibratedScale) {
    // A calibration scales the trace away from nominal: channel 2 is scaled alike,
    // so opposite levels lie as far above the middle as below.
    program.Calibrations[program.Audio.CaptureDeviceModule] = DeviceCalibration{0.5, "mic"};
    const double gain = TraceGain(program);
    ASSERT_GT(std::abs(gain - 1.0), 0.1);
    // About 40 rows from the middle once scaled.
    const double level = std::nearbyint(40 / (356 / 65536.0 * gain));
    Fill(Level(-level), Level(level));
    Compose();
    const auto row = [&](double sample) {
        return static_cast<std::int32_t>(std::nearbyint(198 - sample * 356 / 65536.0 * gain));
    };
    EXPECT_EQ(RowsWhere(300, IsYellowish), std::vector<std::int32_t>{row(-level)});
    EXPECT_EQ(RowsWhere(300, IsCyanish), std::vector<std::int32_t>{row(level)});
}

class LoudSineTest : public ChannelDisplayFixture,
                     public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LoudSineTest, Channel2ReachesItsPeaksInEveryColumnItCrosses) {
    // At the design size the frame's columns are painted one by one; a frame
    // beyond the cache row by row in groups of columns: the picture is the same.
    Resize(GetParam().first - 1, GetParam().second - 1);
    program.SampleCount = program.ScreenSamples;
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    // 1 kHz at 5 samples per pixel: the columns of channel 2 join without gaps.
    // Channel 1 below channel 2's reach, channel 2 clear of the time labels.
    Fill(Level(-32000), Sine(28000, 1000, 0));
    Compose();
    const std::int32_t centre = program.Drawing.ClipRect.Height / 2;
    const auto rowOf = [&](double sample) {
        return static_cast<std::int32_t>(
            std::nearbyint(centre - sample * program.TraceHeight / 65536.0 * TraceGain(program)));
    };
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    std::int32_t highest = Frame().Height;
    std::int32_t lowest = 0;
    for (std::int32_t x = left; x < left + program.TraceWidth; ++x) {
        const std::vector<std::int32_t> rows = RowsWhere(x, IsCyanish);
        ASSERT_FALSE(rows.empty()) << x;
        // A column's rows are one unbroken run (grid lines blended in included).
        EXPECT_EQ(rows.back() - rows.front() + 1, static_cast<std::int32_t>(rows.size())) << x;
        highest = std::min(highest, rows.front());
        lowest = std::max(lowest, rows.back());
    }
    EXPECT_EQ(highest, rowOf(28000));
    EXPECT_EQ(lowest, rowOf(-28000));
    EXPECT_TRUE(RowsWhere(left + program.TraceWidth + 1, IsCyanish).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoudSineTest,
                         testing::Values(std::pair{626, 396}, std::pair{1920, 1080}));

struct PositionCase {
    const char* Name;
    double Position1;
    double Position2;
    std::int32_t RowsUp1;
    std::int32_t RowsUp2;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.Name;
}

class ChannelPositionTest : public ChannelDisplayFixture,
                            public testing::WithParamInterface<PositionCase> {};

TEST_P(ChannelPositionTest, EachTraceAndItsMarkerMoveByItsDivisions) {
    const PositionCase& c = GetParam();
    program.Channel1Position = c.Position1;
    program.Channel2Position = c.Position2;
    Fill(Level(-5000), Level(5000));
    Compose();
    EXPECT_EQ(RowsWhere(300, IsYellowish), std::vector<std::int32_t>{RowOf(-5000) - c.RowsUp1});
    EXPECT_EQ(RowsWhere(300, IsCyanish), std::vector<std::int32_t>{RowOf(5000) - c.RowsUp2});
    // The markers: filled triangles at the right edge on each channel's zero line.
    EXPECT_EQ(Frame().GetPixel(626 - 29 + 3, CentreY - c.RowsUp1), Yellow);
    EXPECT_EQ(Frame().GetPixel(626 - 16 + 3, CentreY - c.RowsUp2), Cyan);
    EXPECT_EQ(Frame().GetPixel(626 - 29 + 3, CentreY - c.RowsUp1 - 6), Background);
}

INSTANTIATE_TEST_SUITE_P(Positions, ChannelPositionTest,
                         testing::Values(PositionCase{"Overlaid", 0, 0, 0, 0},
                                         PositionCase{"OneUpOneDivision", 1, 0, 17, 0},
                                         PositionCase{"TwoDownTwoAndAHalf", 0, -2.5, 0, -42},
                                         PositionCase{"HalfDivisionsRoundToEven", 0.5, 1.5, 8, 26},
                                         PositionCase{"ApartToTheEdges", 10, -10, 170, -170}),
                         testing::PrintToStringParamName());

TEST_F(ChannelDisplayTest, WithoutChannel2EveryPixelIsAsWithOneChannel) {
    program.Channel2Active = false;
    MeasureKeyPress(program, 'T');  // the level arrow and the trigger point marker too
    Fill(Sine(20000, 1000, 0), Sine(20000, 1000, 90));
    Compose();
    const std::vector<std::uint8_t> reference = FramePixels();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"positions",
         [&] {
             program.Channel1Position = 3;
             program.Channel2Position = -4;
         }},
        {"xy asked for", [&] { program.XyShown = true; }},
        {"xy persistence", [&] { program.XyFade = XyPersistence::Long; }},
        {"trigger on channel 2", [&] { program.TriggerChannel = 2; }},
    };
    for (const auto& [name, change] : changes) {
        change();
        Compose();
        EXPECT_TRUE(FramePixels() == reference) << name;
    }

    // Channel 2 captured but without a screen of its own (its memory could not be
    // had) draws one channel. The trigger is turned off for this: its label names
    // the source while channel 2 is captured.
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'T');
    Compose();
    const std::vector<std::uint8_t> untriggered = FramePixels();
    program.ScopeBuffer2 = SampleMemory();
    program.Channel2Active = true;
    Compose();
    EXPECT_TRUE(FramePixels() == untriggered) << "active without a second screen";
}

TEST_F(ChannelDisplayTest, KeysMoveEachChannelByHalfDivisionsWithinTheScreen) {
    struct KeyCase {
        std::string Keys;
        double Position1;
        double Position2;
    };
    const KeyCase cases[] = {
        {"Y", 0.5, 0},
        {"YY", 1, 0},
        {"H", -0.5, 0},
        {"U", 0, 0.5},
        {"J", 0, -0.5},
        {"YHU", 0, 0.5},
        {std::string(25, 'Y'), 10, 0},
        {std::string(25, 'J'), 0, -10},
    };
    for (const KeyCase& c : cases) {
        program.Channel1Position = 0;
        program.Channel2Position = 0;
        for (const char key : c.Keys) MeasureKeyPress(program, key);
        EXPECT_EQ(program.Channel1Position, c.Position1) << c.Keys;
        EXPECT_EQ(program.Channel2Position, c.Position2) << c.Keys;
    }
    // Either letter case; a dragged position goes to the nearest half division.
    program.Channel1Position = 0.3;
    MeasureKeyPress(program, 'y');
    EXPECT_EQ(program.Channel1Position, 1.0);
    // With one channel the keys leave the positions alone.
    program.Channel2Position = 0;
    program.Channel2Active = false;
    MeasureKeyPress(program, 'U');
    EXPECT_EQ(program.Channel2Position, 0.0);
}

TEST_F(ChannelDisplayTest, DraggingAMarkerMovesItsChannel) {
    // Channel 2's marker, beside channel 1's on the zero line.
    EXPECT_TRUE(PaintBoxMouseDown(program, 626 - 16 + 3, CentreY + 4));
    EXPECT_EQ(program.Dragging, PaintBoxDrag::Channel2Marker);
    EXPECT_TRUE(PaintBoxMouseMove(program, 626 - 16 + 3, CentreY - 2 * DivisionRows));
    EXPECT_EQ(program.Channel2Position, 2.0);
    EXPECT_TRUE(PaintBoxMouseUp(program, 500, CentreY - 3 * DivisionRows));
    EXPECT_EQ(program.Channel2Position, 3.0);
    EXPECT_EQ(program.Dragging, PaintBoxDrag::None);
    EXPECT_EQ(program.Channel1Position, 0.0);

    // Channel 1's marker, dragged past the bottom: its zero line stays on the grid.
    EXPECT_TRUE(PaintBoxMouseDown(program, 626 - 29 + 2, CentreY - 5));
    EXPECT_EQ(program.Dragging, PaintBoxDrag::Channel1Marker);
    EXPECT_TRUE(PaintBoxMouseUp(program, 600, 395));
    EXPECT_EQ(program.Channel1Position, -10.0);

    // Now at its new row, channel 2's marker is not where it was.
    EXPECT_FALSE(PaintBoxMouseDown(program, 626 - 16 + 3, CentreY));
    EXPECT_TRUE(PaintBoxMouseDown(program, 626 - 16 + 3, CentreY - 3 * DivisionRows));
    PaintBoxMouseUp(program, 626 - 16 + 3, CentreY - 3 * DivisionRows);

    // The trigger point's band along the top keeps its drag.
    MeasureKeyPress(program, 'T');
    EXPECT_TRUE(PaintBoxMouseDown(program, 626 - 16 + 3, 5));
    EXPECT_EQ(program.Dragging, PaintBoxDrag::TriggerPoint);
    PaintBoxMouseUp(program, 31, 5);

    // With one channel there are no markers to drag.
    program.Channel2Active = false;
    EXPECT_FALSE(PaintBoxMouseDown(program, 626 - 29 + 2, CentreY - 3 * DivisionRows));
}

TEST_F(ChannelDisplayTest, TriggerLevelArrowAndCtrlClickFollowTheTriggerChannel) {
    MeasureKeyPress(program, 'T');
    Fill(Level(0), Level(0));
    const auto orange = [](TColor pixel) { return pixel == 0x00A0FFu; };
    Compose();
    const std::vector<std::int32_t> unmoved = RowsWhere(25, orange);
    ASSERT_FALSE(unmoved.empty());

    program.Channel1Position = 2;
    Compose();
    std::vector<std::int32_t> moved = RowsWhere(25, orange);
    for (std::int32_t& row : moved) row += 2 * DivisionRows;
    EXPECT_EQ(moved, unmoved);
    // A Ctrl+click one division above channel 1's zero line sets a level of one
    // division in channel 1's own units.
    PaintBoxCtrlClick(program, 100, CentreY - 3 * DivisionRows);
    EXPECT_NEAR(program.TriggerLevel, DivisionRows / RowsPerUnit, 1e-9);

    // Triggered by channel 2, the arrow and the click go by channel 2's line.
    program.TriggerChannel = 2;
    program.Channel2Position = -1;
    PaintBoxCtrlClick(program, 100, CentreY + DivisionRows);
    EXPECT_EQ(program.TriggerLevel, 0.0);
    Compose();
    moved = RowsWhere(25, orange);
    for (std::int32_t& row : moved) row -= DivisionRows;
    EXPECT_EQ(moved, unmoved);
}

}  // namespace
