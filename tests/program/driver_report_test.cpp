/*
 * Checks the driver report from two sides: the lines that DriverReportLines builds from the audio
 * state, and the frame that a click on InfoBtn leaves on screen. The fixture puts output
 * capabilities into the simulated sound system, a test starts the program and clicks, and the
 * frame is compared pixel by pixel with one drawn here from the expected lines. Capabilities and
 * device failures are set before Start, since the report shows what the program took from the
 * device when opening it. The last test needs no program and checks only how the line height is
 * rounded.
 */
#include "program/info/driver_report.h"

#include <string>
#include <vector>

#include "drawing/bm_fast.h"
#include "drawing/memory_surface.h"
#include "program/program_fixture.h"

namespace {

// Used both for the fill and for the brush behind the text; if the two differed, each line would
// stand in a visible box and no comparison would match.
constexpr TColor Background = 0x103010;

// The seven lines at the 10-point font's line height of 17 pixels.
std::vector<ReportLine> LinesAt17(const std::string& input, const std::string& output,
                                  const std::string& minRate, const std::string& maxRate,
                                  const std::string& mixing) {
    // Y starts at 20 and grows by 17 a line, with 5 more pixels between the input and output
    // blocks: 37 + 17 + 5 = 59.
    return {
        {20, "Input:"},
        {37, "Input Driver description: " + input},
        {59, "Output:"},
        {76, "Output driver description: " + output},
        {93, "Min secondary Sample Rate:" + minRate},
        {110, "Max secondary Sample Rate:" + maxRate},
        {127, "Max Mixing (All) Buffers:" + mixing},
    };
}

// The constructor only prepares the devices and the paint box. Each test starts the program
// itself, so its body can still change capabilities or device names first.
class DriverReportTest : public ProgramFixture {
  protected:
    DriverReportTest() {
        // What the Qt backend reports on PulseAudio: Qt's rate range for the
        // device, no hardware mixing buffers.
        sound.OutputCaps().dwMinSecondarySampleRate = 8000;
        sound.OutputCaps().dwMaxSecondarySampleRate = 192000;
        sound.OutputCaps().dwMaxHwMixingAllBuffers = 0;
        program.Form.PaintBox1.Surface = &surface;
    }

    // Ask for the frame anew after each step instead of keeping the reference: a resize or a
    // Y-scope choice remakes the bitmaps.
    const BMFast& Frame() const { return *program.Drawing.DrawBitmap; }

    // The screen the report must give at the frame's size: nothing but the lines,
    // white 10-point text on the background.
    BMFast ExpectedScreen(const std::vector<ReportLine>& lines) const {
        BMFast expected;
        expected.Init(Frame().Width, Frame().Height, 4);
        // The corners are inclusive, hence the - 1 on both sides.
        expected.FillRect(0, 0, Frame().Width - 1, Frame().Height - 1, Background);
        BitmapCanvas& canvas = *expected.Canvas;
        canvas.SetFontSize(10);
        canvas.SetFontColor(0xFFFFFF);
        canvas.SetBrushColor(Background);
        // A solid brush also paints the cell behind the glyphs, so this state is part of the
        // expected pixels, not just the text colour.
        canvas.SetBrushStyle(BrushStyle::Solid);
        for (const ReportLine& line : lines) canvas.TextOut(100, line.Y, line.Text);
        return expected;
    }

    static bool SamePixels(const BMFast& a, const BMFast& b) {
        // The sizes are compared first because std::equal takes the second range's length from the
        // first; the && stops before it when they differ.
        return a.Width == b.Width && a.Height == b.Height &&
               std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
    }

    // Whether the paint box shows the frame (where the two overlap).
    bool SurfaceShowsFrame() const {
        // A frame 802 wide against a surface 626 wide is compared in its first 626 columns only;
        // SamePixels covers the whole frame.
        for (std::int32_t y = 0; y < std::min(surface.Height(), Frame().Height); ++y) {
            for (std::int32_t x = 0; x < std::min(surface.Width(), Frame().Width); ++x) {
                if (surface.Pixel(x, y) != Frame().GetPixel(x, y)) return false;
            }
        }
        return true;
    }

    MemorySurface surface{626, 396};
};

TEST_F(DriverReportTest, PressedWhileTheScopeRunsStopsItAndReplacesTheTrace) {
    Start();
    Tick(20);
    Tick(20);
    // Makes sure that the scope is running before the click, so that the later checks prove a real
    // stop.
    ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    program.Form.InfoBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::DriverReport);
    EXPECT_EQ(program.Form.StartOscBtn.Caption(), "Start Oscilloscope") << "the scope stopped";
    EXPECT_FALSE(program.Form.RecordBtn.Enabled());
    const std::vector<ReportLine> lines =
        LinesAt17("HD Audio Microphone", "HD Audio Speakers", "8000", "192000", "0");
    // Checking the lines apart from the pixels tells a wrong text from a wrong drawing when the
    // test fails.
    EXPECT_EQ(DriverReportLines(program.Audio, 17), lines);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(lines))) << "the report replaced the trace";
    EXPECT_TRUE(SurfaceShowsFrame());

    // Ticks in this mode leave the report alone.
    const std::int32_t shown = surface.ShowCount();
    Tick(20);
    Tick(20);
    // An unchanged count shows that neither tick painted, which equal pixels alone could not tell
    // from painting the same report again.
    EXPECT_EQ(surface.ShowCount(), shown);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(lines)));
}

TEST_F(DriverReportTest, IsDrawnAgainWhenTheWindowIsResized) {
    Start();
    program.Form.InfoBtn.Click();
    const std::vector<ReportLine> lines =
        LinesAt17("HD Audio Microphone", "HD Audio Speakers", "8000", "192000", "0");
    // Taken after the first report, so the counts below measure only the repaints: one for the
    // resize, one more for the Y-scope choice.
    const std::int32_t shown = surface.ShowCount();

    Resize(801, 500);
    EXPECT_EQ(Frame().Width, 802);
    EXPECT_EQ(program.Mode, OperatingMode::DriverReport);
    EXPECT_EQ(surface.ShowCount(), shown + 1);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(lines)));
    EXPECT_TRUE(SurfaceShowsFrame());

    // A Y-scope choice remakes the bitmaps as a resize does.
    program.Form.RadioGroup1.SetItemIndex(1);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(lines)));
    EXPECT_EQ(surface.ShowCount(), shown + 2);
}

TEST_F(DriverReportTest, BeforeAnyFrameTheReportLooksTheSame) {
    // No grid has been drawn yet: the canvas still has its first font and brush.
    Create();
    // Has to be off before Resize, so that the scope does not start and draw a grid ahead of the
    // report.
    program.AutoStart = false;
    Resize();
    program.Form.InfoBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::DriverReport);
    EXPECT_TRUE(
        SamePixels(Frame(), ExpectedScreen(LinesAt17("HD Audio Microphone", "HD Audio Speakers",
                                                     "8000", "192000", "0"))));
}

struct CapsCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    DWORD MinRate;
    DWORD MaxRate;
    DWORD Mixing;
    // Makes creating the output fail. The rates above are still set on the simulated device, but
    // must not reach the report.
    bool OutputFails;
    std::vector<ReportLine> Lines;
};

// GoogleTest finds this by argument type, and PrintToStringParamName builds the test names from
// it; the default print of the struct would not be a valid name.
void PrintTo(const CapsCase& c, std::ostream* os) {
    *os << c.Name;
}

class DriverReportCapsTest : public DriverReportTest,
                             public testing::WithParamInterface<CapsCase> {};

TEST_P(DriverReportCapsTest, LinesShowTheDevicesCapabilities) {
    const CapsCase& c = GetParam();
    sound.OutputCaps().dwMinSecondarySampleRate = c.MinRate;
    sound.OutputCaps().dwMaxSecondarySampleRate = c.MaxRate;
    sound.OutputCaps().dwMaxHwMixingAllBuffers = c.Mixing;
    if (c.OutputFails) sound.FailOperation(VirtualOp::SoundCreate);
    Start();
    program.Form.InfoBtn.Click();
    EXPECT_EQ(DriverReportLines(program.Audio, 17), c.Lines);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(c.Lines)));
}

// LargestValues is 2^32 - 1 in all three fields: a signed conversion would print -1.
// OutputNeverOpened sets 8000 and 192000 yet expects zeros.
INSTANTIATE_TEST_SUITE_P(
    Devices, DriverReportCapsTest,
    testing::Values(
        // No blank between the colon and the number.
        CapsCase{"LowestRate100", 100, 200000, 0, false,
                 LinesAt17("HD Audio Microphone", "HD Audio Speakers", "100", "200000", "0")},
        CapsCase{"HardwareMixingBuffers", 4000, 96000, 64, false,
                 LinesAt17("HD Audio Microphone", "HD Audio Speakers", "4000", "96000", "64")},
        CapsCase{"LargestValues", 4294967295u, 4294967295u, 4294967295u, false,
                 LinesAt17("HD Audio Microphone", "HD Audio Speakers", "4294967295", "4294967295",
                           "4294967295")},
        // No output device: no name, caps never filled.
        CapsCase{"OutputNeverOpened", 8000, 192000, 0, true,
                 LinesAt17("HD Audio Microphone", "", "0", "0", "0")}),
    testing::PrintToStringParamName());

TEST_F(DriverReportTest, LongNameIsCutToWholeCharacters) {
    // 6 + 300 characters of which 300 take two bytes each: the line keeps its first
    // 255 characters, 26 of them the label.
    const std::string umlaut = "\xC3\xBC";
    std::string name = "Audio ";
    std::string kept = name;
    for (int i = 0; i < 300; ++i) name += umlaut;
    // 255 - 26 - 6 = 223 umlauts stay. A cut at 255 bytes would also leave 223 bytes for them, an
    // odd number, and so split the 112th in half.
    for (int i = 0; i < 255 - 26 - 6; ++i) kept += umlaut;
    sound.SetCaptureDevices({name});
    Start();
    program.Form.InfoBtn.Click();
    const std::vector<ReportLine> lines =
        LinesAt17(kept, "HD Audio Speakers", "8000", "192000", "0");
    // Entry 1 is the input description, the only line that the long name changes.
    EXPECT_EQ(DriverReportLines(program.Audio, 17)[1], lines[1]);
    EXPECT_TRUE(SamePixels(Frame(), ExpectedScreen(lines)));
}

// Font heights come in negative and line heights go out positive. Only the -25 case tells
// halves-to-even from halves-up, which would give 33; 19.5 gives 20 either way.
TEST(ReportLineHeightTest, IsTheRoundedMagnitudeOf1Point3FontHeights) {
    EXPECT_EQ(ReportLineHeight(-13), 17);  // 16.9
    EXPECT_EQ(ReportLineHeight(-11), 14);  // 14.3
    EXPECT_EQ(ReportLineHeight(-15), 20);  // 19.5, halves to even
    EXPECT_EQ(ReportLineHeight(-25), 32);  // 32.5, halves to even
}

}  // namespace
