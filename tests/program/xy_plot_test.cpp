// The XY form of the scope view: the figures of known signals, the way in and out
// of it, its persistence, and the settings kept for it.
#include "program/scope/xy_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "program/channel_display_fixture.h"
#include "program/measure/measure_keys.h"
#include "program/scope/channel_view_keys.h"

namespace {

constexpr std::int32_t CentreX = 31 + 563 / 2;
constexpr TColor TickColor = 0xFFD080;
// 16000 units on a square of 356 pixels whose twenty divisions (340 pixels) are
// 65536 units.
constexpr double Radius = 16000 * ChannelDisplayFixture::RowsPerUnit;

class XyPlotTest : public ChannelDisplayFixture {
  protected:
    void SetUp() override {
        ChannelDisplayFixture::SetUp();
        program.XyShown = true;
    }

    // The figure's colour within one pixel of (x, y).
    bool FigureNear(double x, double y) const {
        const auto cx = static_cast<std::int32_t>(std::lrint(x));
        const auto cy = static_cast<std::int32_t>(std::lrint(y));
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if (Frame().GetPixel(cx + dx, cy + dy) == Yellow) return true;
            }
        }
        return false;
    }

    // Every pixel of the figure's colour in the square, by its distance from the centre.
    std::vector<double> FigureRadii() const {
        std::vector<double> radii;
        for (std::int32_t y = CentreY - 178; y < CentreY + 178; ++y) {
            for (std::int32_t x = CentreX - 178; x < CentreX + 178; ++x) {
                if (Frame().GetPixel(x, y) == Yellow)
                    radii.push_back(std::hypot(x - CentreX, y - CentreY));
            }
        }
        return radii;
    }
};

TEST_F(XyPlotTest, NinetyDegreesApartDrawACircle) {
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    Compose();
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double a = degrees * std::numbers::pi / 180;
        EXPECT_TRUE(FigureNear(CentreX + Radius * std::cos(a), CentreY - Radius * std::sin(a)))
            << degrees << " degrees";
    }
    // Nothing inside or outside the ring: the middle is empty.
    const std::vector<double> radii = FigureRadii();
    ASSERT_FALSE(radii.empty());
    for (const double r : radii) {
        EXPECT_GT(r, Radius - 2);
        EXPECT_LT(r, Radius + 2);
    }
}

TEST_F(XyPlotTest, InPhaseDrawALineAtFortyFiveDegrees) {
    Fill(Sine(16000, 1000, 0), Sine(16000, 1000, 0));
    Compose();
    // Both channels reach Radius pixels: the line ends Radius across and up.
    const double reach = Radius;
    for (double t = -reach + 1; t < reach - 1; t += 1) {
        EXPECT_TRUE(FigureNear(CentreX + t, CentreY - t)) << t;
    }
    for (const double r : FigureRadii()) EXPECT_LT(r, Radius * std::numbers::sqrt2 + 2);
    for (double t = 4; t < reach; t += 1) {
        EXPECT_FALSE(FigureNear(CentreX + t, CentreY + t)) << t;
        EXPECT_FALSE(FigureNear(CentreX - t, CentreY - t)) << t;
    }
}

TEST_F(XyPlotTest, SameVoltsPerDivisionBothWaysOnItsOwnSquareGrid) {
    // Channel 1 at two divisions right, channel 2 at three up: one point.
    const double unitsPerDivision = DivisionRows / RowsPerUnit;
    Fill(Level(2 * unitsPerDivision), Level(3 * unitsPerDivision));
    Compose();
    EXPECT_TRUE(FigureNear(CentreX + 2 * DivisionRows, CentreY - 3 * DivisionRows));
    // The square's axes and its vertical lines every division.
    EXPECT_EQ(Frame().GetPixel(CentreX, CentreY - 100), TickColor);
    EXPECT_EQ(Frame().GetPixel(CentreX + 100, CentreY), TickColor);
    EXPECT_EQ(Frame().GetPixel(CentreX + DivisionRows, CentreY - 100), 0x604020u);
    EXPECT_EQ(Frame().GetPixel(CentreX + 5 * DivisionRows, CentreY - 100), 0x807050u);
    EXPECT_EQ(Frame().GetPixel(CentreX + 11 * DivisionRows, CentreY - 100), Background);
}

TEST_F(XyPlotTest, KeyXSwitchesAndTheTimeDisplayComesBackPixelForPixel) {
    program.XyShown = false;
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    Compose();
    const std::vector<std::uint8_t> timeDisplay = FramePixels();
    MeasureKeyPress(program, 'X');
    EXPECT_TRUE(program.XyShown);
    Compose();
    EXPECT_TRUE(FigureNear(CentreX + Radius, CentreY));
    EXPECT_FALSE(FramePixels() == timeDisplay);
    MeasureKeyPress(program, 'x');
    EXPECT_FALSE(program.XyShown);
    Compose();
    EXPECT_TRUE(FramePixels() == timeDisplay);
}

TEST_F(XyPlotTest, WithoutChannel2TheTimeDisplayStaysAndTheStatusLineSaysWhy) {
    program.XyShown = false;
    program.Channel2Active = false;
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    Compose();
    const std::vector<std::uint8_t> timeDisplay = FramePixels();
    MeasureKeyPress(program, 'X');
    EXPECT_TRUE(program.XyShown);
    // The status line replaced the frame: no grid, a line of white text.
    EXPECT_EQ(Frame().GetPixel(300, CentreY), program.BackColor);
    bool text = false;
    for (std::int32_t x = 100; x < 300 && !text; ++x) {
        for (std::int32_t y = 100; y < 120 && !text; ++y)
            text = Frame().GetPixel(x, y) == 0xFFFFFFu;
    }
    EXPECT_TRUE(text);
    Compose();
    EXPECT_TRUE(FramePixels() == timeDisplay);
    // Channel 2 arrives: XY shows.
    program.Channel2Active = true;
    Compose();
    EXPECT_TRUE(FigureNear(CentreX + Radius, CentreY));
}

TEST_F(XyPlotTest, LeavingTheAnalyserViewsReturnsToXy) {
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    for (int view = 0; view < 3; ++view) MeasureKeyPress(program, 'V');
    EXPECT_EQ(program.View, ViewKind::Scope);
    Compose();
    EXPECT_TRUE(FigureNear(CentreX + Radius, CentreY));
    EXPECT_EQ(Frame().GetPixel(CentreX, CentreY - 100), TickColor);
}

struct FadeCase {
    const char* Name;
    XyPersistence Fade;
    std::int32_t FadeMilliseconds;
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.Name;
}

class XyFadeTest : public XyPlotTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(XyFadeTest, OldFiguresFadeToTheBackgroundInTheirTime) {
    const FadeCase& c = GetParam();
    program.XyFade = c.Fade;
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    Compose();
    // A pixel of the circle at 45 degrees, and the grid beneath it.
    const auto x =
        static_cast<std::int32_t>(std::lrint(CentreX + Radius * std::cos(0.25 * std::numbers::pi)));
    const auto y =
        static_cast<std::int32_t>(std::lrint(CentreY - Radius * std::sin(0.25 * std::numbers::pi)));
    std::int32_t px = -1;
    std::int32_t py = -1;
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (Frame().GetPixel(x + dx, y + dy) == Yellow) {
                px = x + dx;
                py = y + dy;
            }
        }
    }
    ASSERT_GE(px, 0);
    const TColor grid = program.GridBitmap.GetPixel(px, py);
    ASSERT_NE(grid, Yellow);

    // From now on both channels are silent: the figure is one point in the middle.
    Fill(Level(0), Level(0));
    const std::int32_t frame = program.Form.Timer1.Interval();
    ASSERT_GT(frame, 0);
    const std::int32_t framesToGo = c.FadeMilliseconds / frame;
    for (std::int32_t i = 1; i <= framesToGo + 1; ++i) {
        Compose();
        const TColor shown = Frame().GetPixel(px, py);
        if (i < framesToGo) {
            // Still there, dimmer than the newest figure.
            EXPECT_NE(shown, grid) << i;
            EXPECT_NE(shown, Yellow) << i;
        }
    }
    EXPECT_EQ(Frame().GetPixel(px, py), grid);
    EXPECT_EQ(Frame().GetPixel(CentreX, CentreY), Yellow);
}

INSTANTIATE_TEST_SUITE_P(Fades, XyFadeTest,
                         testing::Values(FadeCase{"Off", XyPersistence::Off, 0},
                                         FadeCase{"Short", XyPersistence::Short, 200},
                                         FadeCase{"Long", XyPersistence::Long, 1500}),
                         testing::PrintToStringParamName());

TEST_F(XyPlotTest, KeyPCyclesThePersistenceAndEachChangeStartsAfresh) {
    program.XyFade = XyPersistence::Long;
    Fill(Sine(16000, 1000, 90), Sine(16000, 1000, 0));
    Compose();
    Fill(Level(0), Level(0));
    MeasureKeyPress(program, 'P');
    EXPECT_EQ(program.XyFade, XyPersistence::Off);
    MeasureKeyPress(program, 'p');
    EXPECT_EQ(program.XyFade, XyPersistence::Short);
    Compose();
    EXPECT_EQ(FigureRadii(), std::vector<double>{0.0});  // the circle kept was dropped
    MeasureKeyPress(program, 'P');
    EXPECT_EQ(program.XyFade, XyPersistence::Long);
    EXPECT_EQ(XyFadeCaption(program), "Fade long");
}

TEST_F(XyPlotTest, XyAndPositionsAreKeptInTheSettings) {
    SettingsStore& store = *program.Settings;
    store.SetString("channels/xy", "false");
    store.SetString("channels/xy_fade", "short");
    store.SetString("channels/position1", "2.5");
    store.SetString("channels/position2", "-11");  // beyond the screen: refused
    LoadSettings(program);
    EXPECT_FALSE(program.XyShown);
    EXPECT_EQ(program.XyFade, XyPersistence::Short);
    EXPECT_EQ(program.Channel1Position, 2.5);
    EXPECT_EQ(program.Channel2Position, 0.0);

    RememberKeptSettings(program);
    MeasureKeyPress(program, 'J');  // on the time display: in XY the positions stay
    MeasureKeyPress(program, 'X');
    MeasureKeyPress(program, 'P');
    StoreChangedSettings(program);
    EXPECT_EQ(store.GetString("channels/xy"), "true");
    EXPECT_EQ(store.GetString("channels/xy_fade"), "long");
    EXPECT_EQ(store.GetString("channels/position2"), "-0.5");
}

}  // namespace
