/*
 * Checks what the program's window offers the user in a given operating mode, and how clicks,
 * arrow keys and resizes change it. A table-driven test writes a mode and a recording size into
 * the program, calls UpdateControlPanel and compares the form with the row's expected state. The
 * other tests work through button clicks, FormKeyDown, Resize and radio groups, and read the
 * result back from the form and the program's fields. Start comes first in every test: it loads
 * the form, wires the handlers and, through the first resize, sets the scope running.
 */
#include "program/program_fixture.h"
#include "program/scope/time_base.h"

namespace {

// What UpdateControlPanel leaves on the panel.
struct PanelState {
    std::string StartCaption;
    bool RecordEnabled;
    bool LoadEnabled;
    bool SaveEnabled;
    bool ShowEnabled;
    bool PlayEnabled;
    // Empty means the caption is not compared, for rows where the button is disabled.
    std::string PlayCaption;
    bool ScrollBarVisible;
    bool TrackBarsEnabled;  // TrackBar1, TrackBar2 and their labels
    bool RateEnabled;       // TrackBar3 and Label3
    // Covers StartOscBtn as well as the Info and About buttons; the three are expected to switch
    // together.
    bool InfoAboutEnabled;
};

struct PanelCase {
    OperatingMode Mode;
    std::uint32_t RecordedBytes;  // 0: no recording
    PanelState Expected;
};

// "Mode4WithRecording": what ctest lists and what a failure names.
std::string CaseName(const PanelCase& c) {
    // Test names must be unique within the suite, so a mode may appear at most twice in the table:
    // once with 0 bytes and once with a recording.
    return "Mode" + std::to_string(ModeNumber(c.Mode)) +
           (c.RecordedBytes > 0 ? "WithRecording" : "");
}

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// PanelCase.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class UpdateControlPanelTest : public ProgramFixture,
                               public testing::WithParamInterface<PanelCase> {};

TEST_P(UpdateControlPanelTest, EnablesAndCaptionsByMode) {
    const PanelCase& c = GetParam();
    Start();
    program.RecordedBytes = c.RecordedBytes;
    // 44100 bytes make 1.0 second: 22050 samples a second of two bytes each.
    program.RecordedSeconds = c.RecordedBytes / 44100.0;
    program.Mode = c.Mode;
    UpdateControlPanel(program);

    const FormControls& f = program.Form;
    const PanelState& e = c.Expected;
    EXPECT_EQ(f.StartOscBtn.Caption(), e.StartCaption);
    EXPECT_EQ(f.RecordBtn.Enabled(), e.RecordEnabled);
    EXPECT_EQ(f.LoadBtn.Enabled(), e.LoadEnabled);
    EXPECT_EQ(f.SaveBtn.Enabled(), e.SaveEnabled);
    EXPECT_EQ(f.ShowBtn.Enabled(), e.ShowEnabled);
    EXPECT_EQ(f.PlaySoundBtn.Enabled(), e.PlayEnabled);
    if (!e.PlayCaption.empty()) {
        EXPECT_EQ(f.PlaySoundBtn.Caption(), e.PlayCaption);
    }
    EXPECT_EQ(f.ScrollBar1.Visible(), e.ScrollBarVisible);
    // The controls have different types, so the casts give the list one element type. The name in
    // the message tells which of the four failed.
    for (const Control* c2 :
         {static_cast<const Control*>(&f.TrackBar1), static_cast<const Control*>(&f.TrackBar2),
          static_cast<const Control*>(&f.Label1), static_cast<const Control*>(&f.Label2)}) {
        EXPECT_EQ(c2->Enabled(), e.TrackBarsEnabled) << c2->Name;
    }
    EXPECT_EQ(f.TrackBar3.Enabled(), e.RateEnabled);
    EXPECT_EQ(f.Label3.Enabled(), e.RateEnabled);
    EXPECT_EQ(f.InfoBtn.Enabled(), e.InfoAboutEnabled);
    EXPECT_EQ(f.AboutBtn.Enabled(), e.InfoAboutEnabled);
    EXPECT_EQ(f.StartOscBtn.Enabled(), e.InfoAboutEnabled);
}

// The values are positional, in the order PanelState declares its fields. Inserting or moving a
// field there shifts every row without a compile error where neighbours are both bool.
const PanelState Idle{
    "Start Oscilloscope", false, true, false, false, false, "", false, true, true, true};
const PanelState IdleWithRecording{"Start Oscilloscope", false, true, true, true, true,
                                   "Play:44100",         false, true, true, true};

// The byte count, not the mode's name, decides whether Save, Show and Play are offered:
// IdleWithRecording with 0 bytes expects the plain Idle panel, and Idle with 44100 bytes expects
// the one with a recording.
INSTANTIATE_TEST_SUITE_P(
    Modes, UpdateControlPanelTest,
    testing::Values(PanelCase{OperatingMode::Idle, 0, Idle},
                    PanelCase{OperatingMode::ScopeRunning,
                              0,
                              {"Stop Oscilloscope", true, false, false, false, false, "", false,
                               true, true, true}},
                    PanelCase{OperatingMode::Playing,
                              44100,
                              {"Start Oscilloscope", false, true, false, false, true, "Stop Play",
                               false, false, false, false}},
                    PanelCase{OperatingMode::ShowingRecording,
                              44100,
                              {"Start Oscilloscope", false, true, true, false, true, "Play:44100",
                               true, true, false, true}},
                    PanelCase{OperatingMode::DriverReport, 0, Idle},
                    PanelCase{OperatingMode::AboutBox, 0, Idle},
                    PanelCase{OperatingMode::IdleWithRecording, 0, Idle},
                    PanelCase{OperatingMode::ScopeStopped, 0, Idle},
                    PanelCase{OperatingMode::Idle, 44100, IdleWithRecording},
                    PanelCase{OperatingMode::DriverReport, 44100, IdleWithRecording},
                    PanelCase{OperatingMode::AboutBox, 44100, IdleWithRecording},
                    PanelCase{OperatingMode::IdleWithRecording, 44100, IdleWithRecording},
                    PanelCase{OperatingMode::ScopeStopped, 44100, IdleWithRecording}),
    [](const testing::TestParamInfo<PanelCase>& info) { return CaseName(info.param); });

class PanelTest : public ProgramFixture {};

TEST_F(PanelTest, RecordingModeKeepsTheRecordersOwnControls) {
    Start();
    // These values are set by hand so that an update which touched the button in recording mode
    // would show.
    program.Form.RecordBtn.SetCaption("Stop..");
    program.Form.RecordBtn.SetEnabled(true);
    program.Mode = OperatingMode::Recording;
    UpdateControlPanel(program);
    EXPECT_EQ(program.Form.RecordBtn.Caption(), "Stop..");
    EXPECT_TRUE(program.Form.RecordBtn.Enabled());
}

TEST_F(PanelTest, StopFreezesTheScopeAndStartResumes) {
    Start();
    // Start left the scope running, so the first click stops it and the second resumes. The timer
    // stays enabled in between.
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
    EXPECT_EQ(program.Form.StartOscBtn.Caption(), "Start Oscilloscope");
    EXPECT_FALSE(program.Form.RecordBtn.Enabled());
    EXPECT_TRUE(program.Form.Timer1.Enabled());
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(program.Form.StartOscBtn.Caption(), "Stop Oscilloscope");
}

TEST_F(PanelTest, OnTopButtonTwiceRestoresStyleAndCaption) {
    Start();
    ASSERT_EQ(program.Form.Style, WindowStyle::Normal);
    ASSERT_EQ(program.Form.OnTopBtn.Caption(), "On top");
    // The caption names the style the next click will give, not the current one.
    program.Form.OnTopBtn.Click();
    EXPECT_EQ(program.Form.Style, WindowStyle::StayOnTop);
    EXPECT_EQ(program.Form.OnTopBtn.Caption(), "Normal");
    program.Form.OnTopBtn.Click();
    EXPECT_EQ(program.Form.Style, WindowStyle::Normal);
    EXPECT_EQ(program.Form.OnTopBtn.Caption(), "On top");
}

// Puts the program in Mode 4 on a recording of `bytes` bytes held in memory.
void ShowRecording(Program& program, std::uint32_t bytes) {
    // The button toggles, so the caller must have the scope running; this click then stops it.
    program.Form.StartOscBtn.Click();
    program.RecordedBytes = bytes;
    program.RecordedSeconds = bytes / 44100.0;
    program.Form.ScrollBar1.SetRange(0, static_cast<int>(bytes));
    program.Audio.PlaybackFormat.nSamplesPerSec = 22050;
    program.Mode = OperatingMode::ShowingRecording;
    UpdateControlPanel(program);
}

TEST_F(PanelTest, CtrlArrowScrollsTwentyStepsAndStopsAtTheEnds) {
    Start();
    ShowRecording(program, 441000);
    // A step is a tenth of the screen: 2 x 563 x 5 bytes at 5 samples per pixel.
    const int step = 563;
    ScrollBar& bar = program.Form.ScrollBar1;
    // Key 39 moves right and 37 left, and the last argument, Ctrl, multiplies the step by 20: 0,
    // 563, 563 + 11260 = 11823, then back to 11260.
    FormKeyDown(program, 39, false);
    EXPECT_EQ(bar.Position(), step);
    FormKeyDown(program, 39, true);
    EXPECT_EQ(bar.Position(), step + 20 * step);
    FormKeyDown(program, 37, false);
    EXPECT_EQ(bar.Position(), 20 * step);
    // A Ctrl step from here would reach 452160, so the bar has to stop at its maximum of 441000.
    bar.SetPosition(440900);
    FormKeyDown(program, 39, true);
    EXPECT_EQ(bar.Position(), 441000);
    FormKeyDown(program, 37, true);
    FormKeyDown(program, 65, true);  // other keys do nothing
    EXPECT_EQ(bar.Position(), 441000 - 20 * step);
    // Cleared first, so that a set flag can come only from the key press that follows.
    program.GridDirty = false;
    FormKeyDown(program, 37, false);
    EXPECT_TRUE(program.GridDirty);  // the position change fired ScrollBar1Change
}

// The step follows the screen: a time base changed in the view, and a recording at
// another rate shown after the last frame, take effect at the next key.
TEST_F(PanelTest, ArrowStepFollowsTheTimeBaseAndThePlaybackRate) {
    Start();
    ShowRecording(program, 441000);
    program.Form.TrackBar2.SetPosition(2);  // 2 x 563 x 2 bytes on screen
    FormKeyDown(program, 39, false);
    EXPECT_EQ(program.Form.ScrollBar1.Position(), 225);  // Round(225.2)
    // Leaves the recorded view for the running scope, which ShowRecording expects to find.
    program.Form.StartOscBtn.Click();
    ShowRecording(program, 441000);
    // At twice the rate the screen spans twice the bytes: 2 x 563 x 2 x 2 = 4504, a tenth of which
    // is 450.4.
    program.Audio.PlaybackFormat.nSamplesPerSec = 44100;  // twice the capture rate
    UpdateControlPanel(program);
    // ShowRecording sets the range but not the position, so the bar is put back to 0 to make its
    // next position equal one step.
    program.Form.ScrollBar1.SetPosition(0);
    FormKeyDown(program, 39, false);
    EXPECT_EQ(program.Form.ScrollBar1.Position(), 450);  // Round(450.4)
}

TEST_F(PanelTest, ArrowKeysOutsideTheRecordedViewDoNothing) {
    Start();
    // The bar has room to move and the step is not zero, so a position of 0 shows that the mode
    // stopped the key.
    program.Form.ScrollBar1.SetRange(0, 1000);
    program.ScrollStep = 44;
    FormKeyDown(program, 39, false);
    EXPECT_EQ(program.Form.ScrollBar1.Position(), 0);
}

TEST_F(PanelTest, ResizeInTheRecordedViewKeepsTheModeAndRepagesTheScrollBar) {
    Start();
    ShowRecording(program, 441000);
    // The page is two bytes per trace pixel; the default client width of 625 gives a trace of
    // Round(0.9 x 626) = 563.
    EXPECT_EQ(program.Form.ScrollBar1.PageSize(), 2 * 563);
    Resize(799, 395);  // ClipRect 800 wide
    EXPECT_EQ(program.Mode, OperatingMode::ShowingRecording);
    EXPECT_EQ(program.TraceWidth, 720);  // Round(0.9 x 800)
    EXPECT_EQ(program.Form.ScrollBar1.PageSize(), 2 * 720);
    // At 5 samples per pixel this is 7200 bytes, one screen, which fits 16 bits unchanged.
    EXPECT_EQ(program.Form.ScrollBar1.LargeChange, static_cast<std::int16_t>(2 * 720 * 5));
}

TEST_F(PanelTest, RadioGroupClickRebuildsBitmapsAndRestartsCapture) {
    Start();
    // Starting the scope has already created a capture buffer, so the test counts from here.
    const int ringsBefore = sound.CallCount(VirtualOp::CreateCaptureBuffer);
    program.Form.RadioGroup2.SetItemIndex(1);
    EXPECT_EQ(program.FrequencyScale, 10.0);
    EXPECT_EQ(sound.CallCount(VirtualOp::CreateCaptureBuffer), ringsBefore + 1);
    EXPECT_TRUE(program.GridDirty);
    program.Form.RadioGroup2.SetItemIndex(2);
    EXPECT_EQ(program.FrequencyScale, 1.0);
    // The other radio group must leave the frequency scale as RadioGroup2 set it.
    program.Form.RadioGroup1.SetItemIndex(2);
    EXPECT_EQ(program.FrequencyScale, 1.0);
}

}  // namespace
