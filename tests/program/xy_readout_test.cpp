// The readout (key M) on the XY frame: the time display's three lines, in the
// channels' colours, with the same figures for the same samples, clear of the
// square's labels; and with the readout off the XY frame as it always was.
#include "program/scope/xy_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program/channel_display_fixture.h"
#include "program/frame_text.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"

namespace {

constexpr TColor White = 0xFFFFFF;

struct SizeCase {
    const char* Name;
    int Width;
    int Height;
    // The lines fit left of channel 2's volt labels, at the time display's place.
    bool BesideTheSquare;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.Name;
}

class XyReadoutTest : public ChannelDisplayFixture, public testing::WithParamInterface<SizeCase> {
  protected:
    void SetUp() override {
        ChannelDisplayFixture::SetUp();
        Resize(GetParam().Width, GetParam().Height);
        program.SampleCount = program.ScreenSamples;
        // Channel 2 half as large as channel 1 and a quarter period behind it.
        Fill(Sine(16000, 1000, 90), Sine(8000, 1000, 0));
        program.XyShown = true;
    }

    std::int32_t Left() const { return (program.Drawing.ClipRect.Width - program.TraceWidth) / 2; }
};

TEST_P(XyReadoutTest, TheTimeDisplaysLinesInTheirColoursClearOfTheLabels) {
    const SizeCase& c = GetParam();
    Compose();
    const std::vector<std::uint8_t> plain = FramePixels();
    MeasureKeyPress(program, 'M');
    Compose();

    const std::vector<std::string> lines = ReadoutLines(program);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("CH1  f 1000.0 Hz  p-p ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("CH2  f 1000.0 Hz  p-p ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "CH2 vs CH1  phase -90.0\u00B0  gain -6.02 dB");

    const XySquare square = XyPlotSquare(program);
    const TPoint place = XyReadoutPlace(program, square);
    const std::int32_t right = place.X + ReadoutWidth(program);
    const std::int32_t bottom = place.Y + 3 * ReadoutRowHeight;
    const TColor colours[] = {Yellow, Cyan, White};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(FrameShowsText(Frame(), place.X,
                                   place.Y + static_cast<std::int32_t>(k) * ReadoutRowHeight,
                                   lines[k], BitmapCanvas::DefaultFontHeight, colours[k]))
            << lines[k];
    }
    // Nothing else on the frame moved.
    const std::vector<std::uint8_t> withReadout = FramePixels();
    std::size_t changed = 0;
    for (std::int32_t y = 0; y < Frame().Height; ++y) {
        for (std::int32_t x = 0; x < Frame().Width; ++x) {
            // The bitmap's rows lie bottom-up in memory.
            const std::size_t at =
                (static_cast<std::size_t>(Frame().Height - 1 - y) * Frame().Width + x) * 4;
            if (std::equal(&plain[at], &plain[at] + 4, &withReadout[at])) continue;
            ++changed;
            EXPECT_TRUE(x >= place.X && x < right && y >= place.Y && y < bottom) << x << ", " << y;
        }
    }
    EXPECT_GT(changed, 0u);
    // The volt labels and the axes' names are the grid's white pixels: none of them
    // lies under the readout or next to it.
    std::size_t labelPixels = 0;
    for (std::int32_t y = 0; y < Frame().Height; ++y) {
        for (std::int32_t x = 0; x < Frame().Width; ++x) {
            if (program.GridBitmap.GetPixel(x, y) != White) continue;
            ++labelPixels;
            EXPECT_FALSE(x >= place.X - 2 && x < right + 2 && y >= place.Y - 2 && y < bottom + 2)
                << "label pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(labelPixels, 0u);
    const std::int32_t reach = 10 * square.Step;
    if (c.BesideTheSquare) {
        EXPECT_EQ(place, (TPoint{Left() + 6, 10})) << "where the time display has it";
        EXPECT_LT(right, XyVoltLabelsLeft(square));
    } else {
        // Inside the square's top left corner, wholly on the frame.
        EXPECT_GT(place.X, square.CentreX - reach);
        EXPECT_GT(place.Y, square.CentreY - reach);
        EXPECT_LE(right, Frame().Width);
    }

    // The time display shows the same lines for the same samples.
    program.XyShown = false;
    Compose();
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(FrameShowsText(Frame(), Left() + 6,
                                   10 + static_cast<std::int32_t>(k) * ReadoutRowHeight, lines[k],
                                   BitmapCanvas::DefaultFontHeight, colours[k]))
            << lines[k];
    }
}

TEST_P(XyReadoutTest, WithTheReadoutOffTheXyFrameIsAsItWas) {
    Compose();
    const std::vector<std::uint8_t> plain = FramePixels();
    MeasureKeyPress(program, 'M');
    Compose();
    EXPECT_FALSE(FramePixels() == plain);
    MeasureKeyPress(program, 'M');
    Compose();
    EXPECT_TRUE(FramePixels() == plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, XyReadoutTest,
                         testing::Values(SizeCase{"DesignSize", 625, 395, false},
                                         SizeCase{"Wide", 1400, 395, true}),
                         testing::PrintToStringParamName());

}  // namespace
