/*
 * Drives the rate table, the frame timer and the capture ring through the three track bars and
 * checks the program's fields, labels and virtual sound calls afterwards. Setting a bar's position
 * runs the program's handling at once, while a silently set bar waits for an explicit apply. The
 * failure tests pin the order of a change: stop the old ring, set the rates, create the new
 * buffer, start it, then set the screen size and mark the grid for redrawing. A step that fails
 * leaves the later ones undone, so the fields checked show how far the change came.
 */
#include "program/scope/time_base.h"

#include "program/program_fixture.h"

namespace {

class TimeBaseTest : public ProgramFixture {};

TEST_F(TimeBaseTest, RateTableLookups) {
    Create();
    EXPECT_EQ(IndexOfSampleRate(program, 44100), 11);
    // Indices count from 1, which frees 0 to mean "not in the table": 44000 has no entry and gives
    // index 0, while index 0 and index 27, one past the end, both give rate 0.
    EXPECT_EQ(IndexOfSampleRate(program, 44000), 0);
    EXPECT_EQ(SampleRateAt(program, 1), 8000);
    EXPECT_EQ(SampleRateAt(program, 0), 0);
    EXPECT_EQ(SampleRateAt(program, 27), 0);
    EXPECT_EQ(program.Form.TrackBar3.Max(), 26);
}

// The high rates joined in their places; every index a user or a test knows for
// 8000 to 88200 Hz is unchanged.
TEST_F(TimeBaseTest, RateTableIsAscendingWithTheHighRatesInPlace) {
    Create();
    const std::int32_t expected[] = {8000,   11025,  12000,  16000,  22050,  24000,  28000,
                                     32000,  36000,  40000,  44100,  48000,  52000,  56000,
                                     60000,  64000,  72000,  88200,  96000,  100000, 120000,
                                     140000, 176400, 180000, 190000, 192000};
    ASSERT_EQ(program.SampleRateCount, 26);
    for (std::int32_t i = 1; i <= 26; ++i) {
        EXPECT_EQ(SampleRateAt(program, i), expected[i - 1]) << "index " << i;
        EXPECT_EQ(IndexOfSampleRate(program, expected[i - 1]), i);
    }
}

// The rate stays text because it goes to the command line as typed; the int is its place in the
// table, counted from 1.
class HighRateCommandLineTest : public ProgramFixture,
                                public testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(HighRateCommandLineTest, CommandLineRTakesTheRate) {
    const auto& [rate, index] = GetParam();
    Create({"R", rate});
    EXPECT_EQ(program.SampleRate, std::stoi(rate));
    EXPECT_EQ(program.Form.TrackBar3.Position(), index);
}

INSTANTIATE_TEST_SUITE_P(Rates, HighRateCommandLineTest,
                         testing::Values(std::pair{"96000", 19}, std::pair{"192000", 26}));

// Interval is 1000 / Fps cut to whole milliseconds, and Label shows the rate that this interval
// really gives. For 70: 1000 / 70 = 14.28 becomes 14, and 1000 / 14 = 71.4 is shown as 71.
struct FpsCase {
    int Fps;
    int Interval;
    const char* Label;
};

// GoogleTest finds this by argument type, and PrintToStringParamName builds the test name from it,
// so the text must stay unique for each case and free of spaces and punctuation.
void PrintTo(const FpsCase& c, std::ostream* os) {
    *os << "Fps" << c.Fps;
}

class FramesPerSecondTest : public ProgramFixture, public testing::WithParamInterface<FpsCase> {};

TEST_P(FramesPerSecondTest, LabelShowsTheRateOfTheWholeMillisecondInterval) {
    Start();
    program.Form.TrackBar1.SetPosition(GetParam().Fps);
    EXPECT_EQ(program.Form.Timer1.Interval(), GetParam().Interval);
    EXPECT_EQ(program.Form.Label1.Caption(), GetParam().Label);
}

INSTANTIATE_TEST_SUITE_P(Rates, FramesPerSecondTest,
                         testing::Values(FpsCase{50, 20, "Frames per second 50"},
                                         FpsCase{70, 14, "Frames per second 71"},
                                         FpsCase{60, 16, "Frames per second 62"},
                                         FpsCase{80, 12, "Frames per second 83"},
                                         FpsCase{20, 50, "Frames per second 20"}),
                         testing::PrintToStringParamName());

TEST_F(TimeBaseTest, RingLengthFollowsSamplesPerPixelFramesAndRate) {
    Start();
    program.Form.TrackBar1.SetPosition(20);
    program.Form.TrackBar2.SetPosition(10);
    program.Form.TrackBar3.SetPosition(25);
    EXPECT_EQ(program.SampleRate, 190000);
    EXPECT_EQ(program.Audio.CaptureFormat.nSamplesPerSec, 190000u);
    // 190000 samples a second for 0.65 s are 123500 samples, at 2 bytes each 247000 bytes.
    EXPECT_EQ(program.Audio.CaptureBufferDesc.dwBufferBytes, 123'500u * 2);  // 0.65 s
    EXPECT_EQ(program.ScreenSamples, program.TraceWidth * 10);
    EXPECT_EQ(program.Form.Label2.Caption(), "Samples per pixel 10");
    EXPECT_EQ(program.Form.Label3.Caption(), "Samples per second: 190000");
    EXPECT_TRUE(program.GridDirty);
}

TEST_F(TimeBaseTest, SilentTrackBarChangesNothingUntilApplied) {
    Start();
    SetTrackBarSilently(program.Form.TrackBar3, 11);
    EXPECT_EQ(program.Form.TrackBar3.Position(), 11);
    EXPECT_EQ(program.SampleRate, 22050);
    EXPECT_EQ(program.Form.Label3.Caption(), "Samples per second: 22050");
    // Position 11 takes effect here: the table gives 44100 for it, where the rate had stayed at
    // 22050.
    ApplyTimeBase(program);
    UpdateLabels(program);
    EXPECT_EQ(program.SampleRate, 44100);
    EXPECT_EQ(program.Form.Label3.Caption(), "Samples per second: 44100");
}

TEST_F(TimeBaseTest, FailingStopChangesNothing) {
    Start();
    program.GridDirty = false;
    // Stopping the running ring is the first step, so its failure must leave the interval, the
    // samples per pixel and the one buffer created by Start as they were.
    sound.FailOperation(VirtualOp::CaptureStop);
    program.Form.TrackBar1.SetPosition(70);
    program.Form.TrackBar2.SetPosition(2);
    EXPECT_EQ(program.Form.Timer1.Interval(), 20);
    EXPECT_EQ(program.SamplesPerPixel, 5);
    EXPECT_FALSE(program.GridDirty);
    EXPECT_EQ(sound.CallCount(VirtualOp::CreateCaptureBuffer), 1);
}

TEST_F(TimeBaseTest, FailingCaptureBufferStopsAfterTheRatesAreSet) {
    Start();
    const std::int32_t screenSamples = program.ScreenSamples;
    program.GridDirty = false;
    sound.FailOperation(VirtualOp::CreateCaptureBuffer);
    program.Form.TrackBar1.SetPosition(100);
    program.Form.TrackBar2.SetPosition(2);  // the capture buffer is already nil: no Stop
    EXPECT_EQ(program.Form.Timer1.Interval(), 10);
    EXPECT_EQ(program.SamplesPerPixel, 2);
    EXPECT_FALSE(program.Audio.CaptureBuffer);
    // SamplesPerPixel is already 2, but the screen size is set after the buffer exists and so
    // keeps its old value.
    EXPECT_EQ(program.ScreenSamples, screenSamples);
    EXPECT_FALSE(program.GridDirty);
    // The next change tries again and succeeds.
    sound.ClearFailures();
    program.Form.TrackBar2.SetPosition(3);
    EXPECT_TRUE(program.Audio.CaptureBuffer);
    EXPECT_EQ(program.ScreenSamples, program.TraceWidth * 3);
    EXPECT_TRUE(program.GridDirty);
}

TEST_F(TimeBaseTest, FailingStartOfTheRingStopsBeforeTheScreenSize) {
    Start();
    program.GridDirty = false;
    sound.FailOperation(VirtualOp::CaptureStart, DSERR_GENERIC, 1);
    program.Form.TrackBar2.SetPosition(2);
    // The buffer was created and just its start failed, which tells this case from a failing
    // creation; the screen still counts 5 samples per pixel.
    EXPECT_TRUE(program.Audio.CaptureBuffer);
    EXPECT_EQ(program.SamplesPerPixel, 2);
    EXPECT_EQ(program.ScreenSamples, program.TraceWidth * 5);
    EXPECT_FALSE(program.GridDirty);
}

}  // namespace
