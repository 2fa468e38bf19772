// The live scope's reader falling further behind than its capture ring keeps sound
// for it: the sound in between is lost, and the scope starts its next screen afresh
// and says so for a second instead of joining the two moments in one trace.
#include "program/scope/lost_sound.h"

#include <gtest/gtest.h>

#include "audio/api/capture_ring.h"
#include "program/frame_text.h"
#include "program/measure/cursors.h"
#include "program/measure/measure_keys.h"
#include "program/recorder_fixture.h"

namespace {

// The ring of the default time base holds 130 ms of sound (1.3 frames of 5 samples
// per pixel at 50 frames per second).
constexpr std::uint32_t RingMilliseconds = 130;

// The ramp's value at the capture cursor `milliseconds` after the ring started at
// the first resize: one frame every 1/22050 s.
int RampAt(std::uint32_t milliseconds) {
    return static_cast<int>(std::uint64_t{milliseconds} * 22050 / 1000 % RampLength);
}

class LostSoundTest : public RecorderFixture {
  protected:
    // Sound time since the ring started (the fixture has ticked twice).
    std::uint32_t elapsed = 40;

    void TickAfter(std::uint32_t milliseconds) {
        Tick(milliseconds);
        elapsed += milliseconds;
    }

    // The reader is held back longer than the ring and its backlog hold.
    void HoldTheReaderBack() { TickAfter(RingMilliseconds + CaptureBacklogMilliseconds + 100); }

    std::span<const std::int16_t> Shown() const {
        return {program.ScopeBuffer.Samples(), static_cast<std::size_t>(program.SampleCount)};
    }

    // The mark where it stands: below the readout's row, in the volt labels' font.
    bool MarkShown() const {
        return ScopeLineShows(*program.Drawing.DrawBitmap, program.Drawing.ClipRect.Width,
                              program.TraceWidth, SoundLostText, 1);
    }
};

struct LapCase {
    const char* Name;
    bool ReportedByTheLock;  // lost between the position query and the lock
    bool Triggered;          // the trigger's history must be dropped as well
};

void PrintTo(const LapCase& c, std::ostream* os) {
    *os << c.Name;
}

class LapTest : public LostSoundTest, public testing::WithParamInterface<LapCase> {};

TEST_P(LapTest, NextScreenHoldsOnlySoundFromAfterTheLoss) {
    if (GetParam().Triggered) MeasureKeyPress(program, 'T');
    TickAfter(20);
    ASSERT_EQ(program.SampleCount, 1323);
    if (GetParam().ReportedByTheLock) {
        sound.FailOperation(VirtualOp::CaptureLock, DSERR_CAPTURELAPPED, 1);
        TickAfter(20);
    } else {
        HoldTheReaderBack();
    }
    const int lostAt = RampAt(elapsed);
    // Nothing from before the loss is left to join the new sound.
    EXPECT_EQ(program.SampleCount, 0);
    EXPECT_EQ(program.CaptureReadPos, lostAt % 2867 * 2);

    TickAfter(20);
    ASSERT_EQ(program.SampleCount, 441);
    EXPECT_TRUE(IsRamp(Shown(), lostAt));
    TickAfter(20);
    ASSERT_EQ(program.SampleCount, 882);
    EXPECT_TRUE(IsRamp(Shown(), lostAt));
}

INSTANTIATE_TEST_SUITE_P(Reports, LapTest,
                         testing::Values(LapCase{"PositionQuery", false, false},
                                         LapCase{"Lock", true, false},
                                         LapCase{"PositionQueryTriggered", false, true},
                                         LapCase{"LockTriggered", true, true}),
                         testing::PrintToStringParamName());

TEST_F(LostSoundTest, ScreenSaysSoThroughTheNextSecond) {
    TickAfter(20);
    EXPECT_FALSE(MarkShown());
    HoldTheReaderBack();
    EXPECT_TRUE(MarkShown());
    // The trace goes on from new sound under the mark.
    for (std::uint32_t waited = 20; waited < SoundLostMarkMilliseconds; waited += 20) {
        TickAfter(20);
        ASSERT_TRUE(MarkShown()) << waited << " ms after the loss";
    }
    EXPECT_GT(program.SampleCount, 0);
    TickAfter(20);
    EXPECT_FALSE(MarkShown());
}

// The mark is written below the lines already at the top left, never across them:
// the readout's line, then the cursors' time and level lines as they are on.
TEST_F(LostSoundTest, MarkGoesBelowTheCursorsLines) {
    // Key C cycles the cursors: off, times, levels, both. Each row presses it on
    // from the row before.
    const struct {
        int CursorKeyPresses;
        bool TimeLine;
        bool LevelLine;
        std::int32_t MarkLine;
    } rows[] = {{0, false, false, 1}, {1, true, false, 2}, {2, true, true, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.MarkLine);
        for (int press = 0; press < row.CursorKeyPresses; ++press) MeasureKeyPress(program, 'C');
        HoldTheReaderBack();
        const BMFast& frame = *program.Drawing.DrawBitmap;
        const std::int32_t width = program.Drawing.ClipRect.Width;
        const auto shows = [&](const std::string& text, std::int32_t line) {
            return ScopeLineShows(frame, width, program.TraceWidth, text, line);
        };
        EXPECT_TRUE(shows(SoundLostText, row.MarkLine));
        EXPECT_EQ(shows(CursorTimeReadout(program), 1), row.TimeLine);
        EXPECT_EQ(shows(CursorLevelReadout(program), 2), row.LevelLine);
    }
}

TEST_F(LostSoundTest, ReaderLateByLessThanTheBacklogLosesNothing) {
    TickAfter(RingMilliseconds + CaptureBacklogMilliseconds - 20);
    EXPECT_FALSE(MarkShown());
    ASSERT_GT(program.SampleCount, 0);
    EXPECT_TRUE(IsRamp(Shown(), Shown()[0]));
    // The ring handed over what it held back: the screen ends at the cursor.
    for (int i = 0; i < 10; ++i) TickAfter(20);
    ASSERT_EQ(program.SampleCount, program.ScreenSamples);
    EXPECT_TRUE(IsRamp(Shown(), RampAt(elapsed) - program.ScreenSamples));
}

}  // namespace
