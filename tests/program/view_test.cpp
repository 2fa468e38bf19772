// The recorded view: Show, the marks from right clicks at known pixels, where they
// are drawn (and where they are not), and the modes each pop-up command works in.
#include "program/view/recorded_view.h"
#include "program/view_fixture.h"

namespace {

using Item = std::size_t;
namespace P = PopupItem;

class ViewTest : public ViewFixture {};

TEST_F(ViewTest, ShowPutsTheRecordingOnTheScreenPageByPage) {
    Record(1000);
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    Show();
    EXPECT_TRUE(program.Form.ScrollBar1.Visible());
    EXPECT_FALSE(program.Form.RecordBtn.Enabled());
    EXPECT_EQ(program.Form.PlaySoundBtn.Caption(), "Play:" + std::to_string(program.RecordedBytes));
    Scroll(2000);
    Tick(20);
    // The page starts at sample 1000 of the ramp and is one screen of samples long.
    ASSERT_EQ(program.SampleCount, 563 * 5);
    EXPECT_TRUE(IsRamp({program.ScopeBuffer.Samples(), 563 * 5}, 1000));
}

TEST_F(ViewTest, ShowWithoutARecordingDoesNothing) {
    program.Form.StartOscBtn.Click();  // the running scope stops: Mode 8, no recording
    program.Form.ShowBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
}

struct MarkCase {
    const char* Name;
    int SamplesPerPixel;
    int ScrollBytes;
    int X;  // inside the paint box; the trace starts at 31
    std::int32_t Mark;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.Name;
}

class MarkTest : public ViewFixture, public testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, BothMarksComeFromTheClickedPixel) {
    const MarkCase& c = GetParam();
    Loaded(std::vector<std::int16_t>(20000, 0));
    Show();
    program.Form.TrackBar2.SetPosition(c.SamplesPerPixel);
    Scroll(c.ScrollBytes);
    RightClick(c.X, P::SetMarkBegin1);
    EXPECT_EQ(program.MarkBegin, c.Mark);
    EXPECT_EQ(program.MarkEnd, 0);
    program.MarkBegin = 7;
    RightClick(c.X, P::SetMarkEnd1);
    EXPECT_EQ(program.MarkEnd, c.Mark);
    EXPECT_EQ(program.MarkBegin, 7);
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, MarkTest,
    testing::Values(MarkCase{"AtTheTraceStart", 5, 0, 31, 0},
                    MarkCase{"HundredPixelsIn", 5, 0, 131, 500},
                    MarkCase{"OnALaterPage", 5, 2000, 131, 1500},
                    MarkCase{"ScrolledToAnOddByte", 5, 2001, 131, 1500},
                    MarkCase{"OneSamplePerPixel", 1, 2000, 131, 1100},
                    MarkCase{"ThreeSamplesPerPixel", 3, 0, 131, 300},
                    MarkCase{"LastPixelOfTheTrace", 5, 0, 593, 2810},
                    // Left of the trace on a later page: a mark before the page.
                    MarkCase{"LeftOfTheTraceLater", 5, 2000, 20, 945},
                    // Left of the trace at the start: -55 with bit 31 cleared.
                    MarkCase{"LeftOfTheTraceAtTheStart", 5, 0, 20, 2147483593}),
    testing::PrintToStringParamName());

TEST_F(ViewTest, MarksAreDrawnAtTheClickedPixelsOnTheNextFrame) {
    Loaded(std::vector<std::int16_t>(20000, 0));
    Show();
    Tick(20);
    RightClick(131, P::SetMarkBegin1);
    RightClick(400, P::SetMarkEnd1);
    EXPECT_TRUE(MarkColumns().empty());  // nothing is drawn at once
    Tick(20);
    EXPECT_EQ(MarkColumns(), (std::vector<int>{131, 400}));
    // The page moves under the marks: 100 samples on, each is 20 pixels further left.
    Scroll(200);
    Tick(20);
    EXPECT_EQ(MarkColumns(), (std::vector<int>{111, 380}));
    RightClick(50, P::ClearMarks1);
    Tick(20);
    EXPECT_FALSE(FrameHasMarkColour());
}

// A mark set far into a long recording, and one 2^31 - 55 from a click left of the
// trace, stay set when a short recording is loaded: neither is drawn anywhere on its
// screen, and no edit, save or play acts on them.
TEST_F(ViewTest, MarksBeyondAShorterRecordingAreNeitherDrawnNorUsed) {
    Loaded(std::vector<std::int16_t>(50000, 1000));
    Show();
    Scroll(80000);
    RightClick(131, P::SetMarkEnd1);
    ASSERT_EQ(program.MarkEnd, 40500);
    Scroll(0);
    RightClick(20, P::SetMarkBegin1);
    ASSERT_EQ(program.MarkBegin, 2147483593);
    for (const int spp : {5, 1}) {
        program.Form.TrackBar2.SetPosition(spp);
        Tick(20);
        EXPECT_FALSE(FrameHasMarkColour()) << spp;
    }

    Loaded(std::vector<std::int16_t>(2205, 1000));
    Show();
    program.Form.TrackBar2.SetPosition(5);
    for (const std::int32_t begin : {100, 2147483593}) {
        program.MarkBegin = begin;
        Tick(20);
        EXPECT_EQ(MarkColumns(), (begin == 100 ? std::vector<int>{51} : std::vector<int>{}));
    }
    const std::size_t playedBefore = sound.Played().size();
    for (const Item item : {P::ClearMiddle1, P::ZeroMiddle1, P::PlayMiddle1}) {
        RightClick(131, item);
    }
    EXPECT_EQ(Copy(), std::vector<std::int16_t>(2205, 1000));
    EXPECT_EQ(sound.Played().size(), playedBefore);
    EXPECT_TRUE(Messages().empty());
}

enum class Where { ScopeRunning, ScopeStopped, Idle };

struct ModeCase {
    const char* Name;
    Where Mode;
    Item Command;
    bool Refused;  // shows "Must Be in Show mode" and changes nothing
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.Name;
}

class ModeRuleTest : public ViewFixture, public testing::WithParamInterface<ModeCase> {};

// With a recording of 3000 samples of 1000, marks at 100 and 199, and the click at
// x = 131 (sample 500).
TEST_P(ModeRuleTest, CommandsOutsideTheirModesOnlyShowTheMessage) {
    const ModeCase& c = GetParam();
    Loaded(std::vector<std::int16_t>(3000, 1000));
    if (c.Mode != Where::Idle) program.Form.StartOscBtn.Click();          // Mode 1
    if (c.Mode == Where::ScopeStopped) program.Form.StartOscBtn.Click();  // Mode 8
    const OperatingMode mode = program.Mode;
    program.MarkBegin = 100;
    program.MarkEnd = 199;
    const std::size_t playedBefore = sound.Played().size();
    RightClick(131, c.Command);

    EXPECT_EQ(program.Mode, mode);
    if (c.Refused) {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Must Be in Show mode"});
        EXPECT_EQ(program.MarkBegin, 100);
        EXPECT_EQ(program.MarkEnd, 199);
        EXPECT_EQ(Copy(), std::vector<std::int16_t>(3000, 1000));
        EXPECT_EQ(sound.Played().size(), playedBefore);
    } else {
        EXPECT_TRUE(Messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeRuleTest,
    testing::Values(
        ModeCase{"MarkBeginWhileTheScopeRuns", Where::ScopeRunning, P::SetMarkBegin1, true},
        ModeCase{"MarkEndWhileTheScopeIsStopped", Where::ScopeStopped, P::SetMarkEnd1, true},
        ModeCase{"MarkBeginWithARecording", Where::Idle, P::SetMarkBegin1, false},
        ModeCase{"MarkEndWithARecording", Where::Idle, P::SetMarkEnd1, false},
        ModeCase{"ClearMarksWithARecording", Where::Idle, P::ClearMarks1, true},
        ModeCase{"SaveMiddleWithARecording", Where::Idle, P::SaveMiddle, true},
        ModeCase{"PressMiddleWithARecording", Where::Idle, P::ClearMiddle1, true},
        ModeCase{"ZeroMiddleWhileTheScopeRuns", Where::ScopeRunning, P::ZeroMiddle1, true},
        ModeCase{"PlayMiddleWithARecording", Where::Idle, P::PlayMiddle1, false},
        ModeCase{"PlayMiddleWhileTheScopeIsStopped", Where::ScopeStopped, P::PlayMiddle1, false}),
    testing::PrintToStringParamName());

// In Mode 7 a mark is taken at the scroll position of the last view.
TEST_F(ViewTest, MarkSetWithARecordingUsesTheLastViewsPage) {
    Loaded(std::vector<std::int16_t>(20000, 0));
    Show();
    Scroll(4000);
    program.Form.PlaySoundBtn.Click();  // plays: Mode 3
    Ticks(1000);                        // the playback ends: Mode 7
    ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    RightClick(131, P::SetMarkEnd1);
    EXPECT_EQ(program.MarkEnd, 2500);
}

}  // namespace
