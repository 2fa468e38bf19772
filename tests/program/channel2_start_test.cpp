// Channel 2 wanted from the last run when the live scope starts: on an input of one
// channel the start says why one trace shows, as key 2 does, for the notice's full
// time and once per start; the wish stays kept, and the CH2 button does not claim
// a channel it cannot show.
#include <gtest/gtest.h>

#include "program/frame_text.h"
#include "program/program_fixture.h"
#include "program/scope/time_base.h"
#include "program/scope/two_channels.h"

namespace {

struct StartCase {
    const char* Name;
    int Channels;
    bool Wanted;
    bool Notice;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.Name;
}

class Channel2AtStartTest : public ProgramFixture, public testing::WithParamInterface<StartCase> {
  protected:
    void SetUp() override {
        // The desktop's tick count is far from 0 when the program starts.
        clock.Set(5'000'000);
        sound.SetCaptureChannels(GetParam().Channels);
        program.Settings->SetString("channels/channel2", GetParam().Wanted ? "true" : "false");
        Start();
        ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    }

    void Ticks(std::uint32_t milliseconds) {
        for (; milliseconds >= 20; milliseconds -= 20) Tick(20);
    }

    // The notice where the frames show it: two rows below the readout's first.
    bool NoticeOnFrame() const {
        return ScopeLineShows(*program.Drawing.DrawBitmap, program.Drawing.ClipRect.Width,
                              program.TraceWidth, OneChannelInputText, 2);
    }
};

TEST_P(Channel2AtStartTest, AOneChannelInputSaysWhyChannelTwoIsMissing) {
    const StartCase& c = GetParam();
    EXPECT_EQ(program.Channel2Wanted, c.Wanted) << "the wish is kept";
    EXPECT_EQ(program.Channel2Active, c.Wanted && c.Channels == 2);
    EXPECT_EQ(Channel2Unavailable(program), c.Wanted && c.Channels == 1) << "the CH2 button";
    EXPECT_EQ(program.ChannelNoticeTick.has_value(), c.Notice);
    if (c.Notice) {
        EXPECT_EQ(program.ChannelNotice, OneChannelInputText);
    }

    // Still on the frames well into its time, then gone.
    Ticks(ChannelNoticeMilliseconds - 500);
    EXPECT_EQ(program.ChannelNoticeTick.has_value(), c.Notice);
    EXPECT_EQ(NoticeOnFrame(), c.Notice);
    Ticks(1000);
    EXPECT_FALSE(program.ChannelNoticeTick.has_value());
    EXPECT_FALSE(NoticeOnFrame());

    // A new time base or window size while the scope runs says nothing again.
    Resize(700, 420);
    program.Form.TrackBar2.SetPosition(program.Form.TrackBar2.Position() + 1);
    Ticks(100);
    EXPECT_FALSE(program.ChannelNoticeTick.has_value());

    // Stopped and started again: the start says it again.
    program.Form.StartOscBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::ScopeStopped);
    program.Form.StartOscBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(program.ChannelNoticeTick.has_value(), c.Notice);
    EXPECT_EQ(program.Channel2Wanted, c.Wanted);
    EXPECT_EQ(program.Settings->GetString("channels/channel2"), c.Wanted ? "true" : "false");
}

INSTANTIATE_TEST_SUITE_P(Inputs, Channel2AtStartTest,
                         testing::Values(StartCase{"WantedOnOneChannel", 1, true, true},
                                         StartCase{"WantedOnTwoChannels", 2, true, false},
                                         StartCase{"NotWantedOnOneChannel", 1, false, false},
                                         StartCase{"NotWantedOnTwoChannels", 2, false, false}),
                         testing::PrintToStringParamName());

}  // namespace
