// The readout (key M) with channel 2 on: each channel's line and the line of
// channel 2 against channel 1, in the channels' colours and clear of the labels and
// the cursors' lines; and the readout as it always was while channel 2 is off and
// over a recording.
// The capture's part is set here by hand: both channels' samples on screen.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/memory_surface.h"
#include "measure/readout_text.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
#include "program/program_fixture.h"
#include "program/scope/input_calibration.h"
#include "program/scope/trace.h"
#include "program/view_fixture.h"

namespace {

constexpr double Hertz = 1000.0;

// A rectangle of pixels, right and bottom excluded; empty until something is added.
struct Box {
    std::int32_t Left = 1 << 30;
    std::int32_t Top = 1 << 30;
    std::int32_t Right = -1;
    std::int32_t Bottom = -1;
    void Add(std::int32_t x, std::int32_t y) {
        Left = std::min(Left, x);
        Top = std::min(Top, y);
        Right = std::max(Right, x + 1);
        Bottom = std::max(Bottom, y + 1);
    }
    bool Empty() const { return Right < 0; }
    bool Meets(const Box& other) const {
        return !Empty() && !other.Empty() && Left < other.Right && other.Left < Right &&
               Top < other.Bottom && other.Top < Bottom;
    }
};

class ChannelReadoutTest : public ProgramFixture {
  protected:
    // The scope started and stopped on a tone, so frames differ only by what is drawn.
    void SetUp() override {
        VirtualSignal tone;
        tone.kind = VirtualSignal::Kind::Sine;
        tone.frequency = Hertz;
        tone.amplitude = 0.5;
        sound.SetSignal(tone);
        Start();
        program.Form.PaintBox1.Surface = &surface;
        for (int frame = 0; frame < 5; ++frame) Tick(20);
        program.Form.StartOscBtn.Click();
        ASSERT_GT(program.SampleCount, 0);
    }

    // What the capture of two channels leaves on screen: a sine on each, channel 2
    // `degrees` ahead of channel 1.
    void ShowChannels(double peak1, double peak2, double degrees) {
        program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
        const double step = 2 * std::numbers::pi * Hertz / program.SampleRate;
        for (std::int32_t i = 0; i < program.SampleCount; ++i) {
            const double angle = 0.4 + step * i;
            program.ScopeBuffer.Samples()[i] =
                static_cast<std::int16_t>(std::lrint(peak1 * std::sin(angle)));
            program.ScopeBuffer2.Samples()[i] = static_cast<std::int16_t>(
                std::lrint(peak2 * std::sin(angle + degrees * std::numbers::pi / 180.0)));
        }
        program.Channel2Wanted = true;
        program.Channel2Active = true;
    }

    std::vector<std::uint8_t> Render() {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        const BMFast& bitmap = *program.Drawing.DrawBitmap;
        return {bitmap.Bits, bitmap.Bits + bitmap.Width * bitmap.Height * 4};
    }

    // Calls visit(x, y) for each pixel in which two renders differ.
    template <typename Visit>
    void ForEachChange(const std::vector<std::uint8_t>& before,
                       const std::vector<std::uint8_t>& after, Visit&& visit) const {
        const BMFast& bitmap = *program.Drawing.DrawBitmap;
        for (std::int32_t y = 0; y < bitmap.Height; ++y) {
            for (std::int32_t x = 0; x < bitmap.Width; ++x) {
                // The bitmap's rows lie bottom-up in memory.
                const std::size_t at =
                    (static_cast<std::size_t>(bitmap.Height - 1 - y) * bitmap.Width + x) * 4;
                if (std::memcmp(&before[at], &after[at], 4) != 0) visit(x, y);
            }
        }
    }

    std::int32_t Left() const { return (program.Drawing.ClipRect.Width - program.TraceWidth) / 2; }

    MemorySurface surface{626, 396};
};

struct PairCase {
    const char* name;
    int yScopeItem;
    double peak1;
    double peak2;
    double degrees;
    const char* pairLine;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelReadoutLines : public ChannelReadoutTest,
                            public testing::WithParamInterface<PairCase> {};

TEST_P(ChannelReadoutLines, EachChannelThenChannelTwoAgainstChannelOne) {
    const PairCase& c = GetParam();
    program.Form.RadioGroup1.SetItemIndex(c.yScopeItem);
    ShowChannels(c.peak1, c.peak2, c.degrees);
    ASSERT_TRUE(ReadoutHasTwoChannels(program));
    EXPECT_EQ(ReadoutRows(program), 3);

    const std::vector<std::string> lines = ReadoutLines(program);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("CH1  f 1000.0 Hz  p-p ", 0), 0u) << lines[0];
    if (c.peak2 > 0) {
        EXPECT_EQ(lines[1].rfind("CH2  f 1000.0 Hz  p-p ", 0), 0u) << lines[1];
    } else {
        EXPECT_EQ(lines[1].rfind(std::string("CH2  f ") + NoValue + "  p-p 0.", 0), 0u) << lines[1];
    }
    EXPECT_EQ(lines[2], c.pairLine);

    // Channel 1's figures are those of the one-channel readout; channel 2's volts
    // are scaled as channel 1's (the Y-scope item, the calibration).
    const ChannelsReading reading = MeasureChannels(program);
    const ScreenReading alone = MeasureScreen(program);
    ASSERT_TRUE(reading.Channel1.PeakToPeakVolts && alone.PeakToPeakVolts);
    EXPECT_EQ(*reading.Channel1.PeakToPeakVolts, *alone.PeakToPeakVolts);
    EXPECT_EQ(*reading.Channel1.RmsVolts, *alone.RmsVolts);
    EXPECT_EQ(reading.Channel1.Hertz, alone.Hertz);
    const double volts = ShownVoltsPerSampleUnit(program);
    ASSERT_TRUE(reading.Channel2.PeakToPeakVolts && reading.Channel2.RmsVolts);
    EXPECT_NEAR(*reading.Channel2.PeakToPeakVolts, 2 * c.peak2 * volts, 2 * volts);
    EXPECT_NEAR(*reading.Channel2.RmsVolts, c.peak2 / std::numbers::sqrt2 * volts,
                0.01 * c.peak2 * volts + volts);
    EXPECT_EQ(reading.Pair.has_value(), c.peak2 > 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChannelReadoutLines,
                         testing::Values(PairCase{"LeadsAtHalfTheAmplitude", 2, 16000, 8000, 90,
                                                  "CH2 vs CH1  phase +90.0\u00B0  gain -6.02 dB"},
                                         PairCase{"InPhaseAndEqual", 0, 12000, 12000, 0,
                                                  "CH2 vs CH1  phase 0.0\u00B0  gain 0.00 dB"},
                                         PairCase{"LagsAtTwiceTheAmplitude", 4, 8000, 16000, -135,
                                                  "CH2 vs CH1  phase -135.0\u00B0  gain +6.02 dB"},
                                         PairCase{"Opposite", 1, 10000, 10000, 180,
                                                  "CH2 vs CH1  phase +180.0\u00B0  gain 0.00 dB"},
                                         PairCase{"ChannelTwoSilent", 2, 12000, 0, 0,
                                                  "CH2 vs CH1  phase \u2014  gain \u2014"}),
                         [](const testing::TestParamInfo<PairCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChannelReadoutTest, ChannelTwoWithoutItsSamplesReadsDashes) {
    // Active before the capture has kept any of channel 2: nothing to measure, no
    // figure, nothing read past the end.
    program.Channel2Active = true;
    const std::vector<std::string> lines = ReadoutLines(program);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], ChannelReadoutText("CH2", std::nullopt, std::nullopt, 1, 4));
    EXPECT_EQ(lines[2], PairReadoutText(std::nullopt));
}

TEST_F(ChannelReadoutTest, LinesInTheirColoursClearOfTheLabelsAndTheCursors) {
    ShowChannels(16000, 8000, 90);
    const std::vector<std::uint8_t> plain = Render();
    const BMFast& bitmap = *program.Drawing.DrawBitmap;

    MeasureKeyPress(program, 'M');
    Box readout;
    std::size_t yellow = 0;
    std::size_t cyan = 0;
    std::size_t misplaced = 0;
    ForEachChange(plain, Render(), [&](std::int32_t x, std::int32_t y) {
        readout.Add(x, y);
        const TColor pixel = bitmap.GetPixel(x, y);
        const int red = static_cast<int>(pixel & 0xFF);
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        const int blue = static_cast<int>((pixel >> 16) & 0xFF);
        const bool isYellow = red > 0xC0 && green > 0xC0 && blue < 0x40;
        const bool isCyan = red < 0x40 && green > 0xC0 && blue > 0xC0;
        const int row = (y - 10) / ReadoutRowHeight;
        if (isYellow) (row == 0 ? yellow : misplaced) += 1;
        if (isCyan) (row == 1 ? cyan : misplaced) += 1;
    });
    EXPECT_GT(yellow, 20u);
    EXPECT_GT(cyan, 20u);
    EXPECT_EQ(misplaced, 0u);
    EXPECT_GE(readout.Top, 10);
    EXPECT_LE(readout.Bottom, 10 + 3 * ReadoutRowHeight);
    EXPECT_GE(readout.Left, Left() + 6);
    MeasureKeyPress(program, 'M');

    // The trigger's label at its longest, with the sweep named.
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    Box label;
    ForEachChange(plain, Render(), [&](std::int32_t x, std::int32_t y) {
        if (x >= Left() && y > 10) label.Add(x, y);  // not the level's or the point's arrow
    });
    EXPECT_FALSE(label.Empty());
    EXPECT_FALSE(readout.Meets(label));
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'T');

    // The cursors' lines of text (the pink cursor lines themselves cross everything).
    while (program.Cursors != CursorMode::Both) MeasureKeyPress(program, 'C');
    Box cursorText;
    ForEachChange(plain, Render(), [&](std::int32_t x, std::int32_t y) {
        if (bitmap.GetPixel(x, y) != 0xFF80FF) cursorText.Add(x, y);
    });
    EXPECT_FALSE(cursorText.Empty());
    EXPECT_FALSE(readout.Meets(cursorText));
    EXPECT_GE(cursorText.Top, 10 + 3 * ReadoutRowHeight);
}

TEST_F(ChannelReadoutTest, WithChannelTwoOffTheReadoutIsAsItWas) {
    MeasureKeyPress(program, 'M');
    const std::string text = MeasureScreen(program).Text;
    const std::vector<std::uint8_t> before = Render();
    EXPECT_EQ(ReadoutLines(program), std::vector<std::string>{text});

    // Wanted, with samples kept from an earlier capture, but the input gives one
    // channel: the readout is the one-channel line, pixel for pixel.
    program.Channel2Wanted = true;
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    for (std::int32_t i = 0; i < program.SampleCount; ++i) {
        program.ScopeBuffer2.Samples()[i] = static_cast<std::int16_t>(i % 2000 - 1000);
    }
    EXPECT_FALSE(ReadoutHasTwoChannels(program));
    EXPECT_EQ(ReadoutRows(program), 1);
    EXPECT_EQ(ReadoutLines(program), std::vector<std::string>{text});
    EXPECT_EQ(Render(), before);

    // On and off again: the line goes back to channel 1's, white, at once.
    program.Channel2Active = true;
    EXPECT_NE(Render(), before);
    program.Channel2Active = false;
    EXPECT_EQ(Render(), before);
}

class RecordedChannelReadoutTest : public ViewFixture {};

TEST_F(RecordedChannelReadoutTest, ARecordingReadsAsOneChannel) {
    // A recording has channel 1 alone: over it the readout is the one-channel line,
    // whatever channel 2 held in the live scope.
    std::vector<std::int16_t> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(
            std::lrint(8000 * std::sin(2 * std::numbers::pi * 441.0 * i / 22050.0)));
    }
    Loaded(tone);
    Show();
    Tick(20);
    program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
    program.Channel2Wanted = true;
    program.Channel2Active = true;
    EXPECT_FALSE(ReadoutHasTwoChannels(program));
    EXPECT_EQ(ReadoutRows(program), 1);
    EXPECT_EQ(ReadoutLines(program), std::vector<std::string>{MeasureScreen(program).Text});
    EXPECT_EQ(ReadoutLines(program)[0].rfind("f 441.0 Hz", 0), 0u) << ReadoutLines(program)[0];
}

}  // namespace
