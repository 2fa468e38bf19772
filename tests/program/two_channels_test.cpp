// The second channel through the program's handlers: key 2 on an input with two
// channels and on one with one, the scope's ring and its format, channel 2's
// samples in step with channel 1's, the trigger taken from channel 2, a recording
// that stays channel 1, the fall back to one channel when the input loses its
// second, and the kept settings. The input (two_channel_input.h) gives channel 1
// the virtual signal and channel 2 its negation.
#include "program/scope/two_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "drawing/memory_surface.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
#include "program/recorder_fixture.h"
#include "program/scope/input_loss.h"
#include "program/shell/kept_settings.h"
#include "program/two_channel_input.h"

namespace {

// Runs a whole Program on a stepped clock and the two-channel input, with settings in memory. Keys
// and button clicks go through the program's handlers, and the tests compare its buffers, its
// painted surface and the list of rings it asked for.
class TwoChannelsTest : public testing::Test {
  protected:
    void SetUp() override {
        sound.SetCaptureDevices({"HD Audio Microphone"});
        sound.SetOutputDevices({"HD Audio Speakers"});
        // A ramp makes a lost, repeated or misplaced sample visible, because IsRamp can then check
        // a run of samples from its first value on.
        sound.SetSignal(Ramp());
        // Settings and command line must be in place before FormCreate, which takes up the stored
        // choices; likewise the paint box needs its size before FormResize.
        program.Settings = &store;
        program.CommandLine = {"oscilloscope"};
        LoadFormDescription(program.Form);
        WireHandlers(program);
        FormCreate(program);
        program.Form.PaintBox1.ClientWidth = 625;
        program.Form.PaintBox1.ClientHeight = 395;
        FormResize(program);
        program.Form.PaintBox1.Surface = &surface;
        Tick(20);
        Tick(20);
    }

    // Sound and clock move by the same time before the timer handler runs, so the handler finds as
    // much new audio as its clock says has passed.
    void Tick(std::uint32_t milliseconds) {
        sound.AdvanceMilliseconds(milliseconds);
        clock.Advance(milliseconds);
        program.Form.Timer1.Tick();
    }
    void Ticks(std::uint32_t milliseconds) {
        // Counts in whole steps of 20 ms and drops the rest: 250 gives 12 ticks, or 240 ms. The
        // condition also keeps the unsigned value from wrapping below zero.
        for (; milliseconds >= 20; milliseconds -= 20) Tick(20);
    }
    // Stores the settings after the key, so tests can look into the store at once.
    void Key(char key) {
        MeasureKeyPress(program, key);
        StoreChangedSettings(program);
    }
    void CtrlKey(char key) {
        MeasureCtrlKeyPress(program, key);
        StoreChangedSettings(program);
    }

    // A view of the live buffer, not a copy: after a tick or a key it has to be taken again.
    std::span<const std::int16_t> Channel1() const {
        return {program.ScopeBuffer.Samples(), static_cast<std::size_t>(program.SampleCount)};
    }
    // The one SampleCount serves both channels; the second buffer must be large enough for it,
    // which ChannelsInStep checks before it reads.
    std::span<const std::int16_t> Channel2() const {
        return {program.ScopeBuffer2.Samples(), static_cast<std::size_t>(program.SampleCount)};
    }
    // Channel 2 holds channel 1's negation sample for sample: the frames were split
    // in step.
    bool ChannelsInStep() const {
        // Two bytes a sample. Without this check, a second buffer that was not allocated or is too
        // small would be read past its end.
        if (program.ScopeBuffer2.ByteSize() < Channel1().size() * 2) return false;
        for (std::size_t i = 0; i < Channel1().size(); ++i) {
            // The negation is done in int, so it cannot overflow. An empty screen passes the loop,
            // which is why the tick test first asserts that there are samples.
            if (Channel2()[i] != -Channel1()[i]) return false;
        }
        return true;
    }

    std::vector<TColor> Screen() const {
        std::vector<TColor> pixels;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) pixels.push_back(surface.Pixel(x, y));
        return pixels;
    }
    // Gives the pixels the surface should hold after a status line, by letting the program draw
    // the text on a blank surface of the same size. The real surface is put back before returning,
    // because the paint box would otherwise point to a local that is gone.
    std::vector<TColor> ScreenOf(std::string_view text) {
        MemorySurface expected{surface.Width(), surface.Height()};
        PaintSurface* shown = program.Form.PaintBox1.Surface;
        program.Form.PaintBox1.Surface = &expected;
        ShowStatusText(program, text);
        program.Form.PaintBox1.Surface = shown;
        std::vector<TColor> pixels;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x) pixels.push_back(expected.Pixel(x, y));
        return pixels;
    }

    // Refers into the vector, so the next ring asked for may leave it dangling; a test that
    // compares across a change takes a copy. The list must not be empty.
    const TwoChannelInput::RingAsked& LastRing() const { return input.rings.back(); }

    // The order of these members matters: the input refers to the sound system, the about box to
    // its settings and the program to nearly all of them. The program comes last, so it is built
    // after what it uses and destroyed before it.
    VirtualSoundSystem sound{VirtualSoundSystem::TimeMode::Stepped};
    TwoChannelInput input{sound};
    SteppedClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    MemorySettingsStore store;
    MemorySurface surface{625, 395};
    Program program{{clock, dialogs, input, aboutBox, aboutSettings, opener}};
};

TEST_F(TwoChannelsTest, KeyTwoReopensTheScopeRingInTwoChannelsAndBack) {
    ASSERT_FALSE(input.rings.empty());
    // A copy, since the keys below add further entries to the list.
    const TwoChannelInput::RingAsked mono = LastRing();
    EXPECT_EQ(mono.channels, 1) << "channel 2 off: the ring is as it always was";
    EXPECT_EQ(mono.flags & DSCBCAPS_FIRSTCHANNEL, 0u);
    EXPECT_FALSE(program.Channel2Active);

    Key('2');
    EXPECT_TRUE(program.Channel2Wanted);
    EXPECT_TRUE(program.Channel2Active);
    EXPECT_EQ(LastRing().channels, 2);
    // Two channels of 2 bytes each make a frame of 4 bytes.
    EXPECT_EQ(LastRing().blockAlign, 4);
    EXPECT_EQ(LastRing().rate, mono.rate);
    EXPECT_EQ(LastRing().bytes, 2 * mono.bytes) << "as many frames, each twice as long";
    // Everything else counts one channel's samples.
    EXPECT_EQ(program.Audio.CaptureFormat.nChannels, 1);
    EXPECT_EQ(program.Audio.CaptureFormat.nBlockAlign, 2);
    EXPECT_EQ(program.Audio.CaptureFormat.nSamplesPerSec, mono.rate);
    EXPECT_EQ(program.SampleCount, 0) << "nothing of the one-channel ring is kept";

    Key('2');
    EXPECT_FALSE(program.Channel2Wanted);
    EXPECT_FALSE(program.Channel2Active);
    EXPECT_EQ(LastRing().channels, 1);
    EXPECT_EQ(LastRing().bytes, mono.bytes);
    Ticks(200);
    // The ramp may be at any value when the new ring starts, so its first sample sets the start;
    // the test for empty avoids reading an element that is not there.
    EXPECT_TRUE(IsRamp(Channel1(), Channel1().empty() ? 0 : Channel1()[0]));
}

TEST_F(TwoChannelsTest, ChannelTwoIsReadInStepWithChannelOne) {
    Key('2');
    // Long enough for the ring to wrap many times and the screen to be trimmed.
    for (int i = 0; i < 100; ++i) {
        // Mixing 7 ms with 20 ms varies how much each tick reads, so reads do not keep meeting the
        // ring's end in the same way. The 34 short and 66 long ticks make 1558 ms.
        Tick(i % 3 == 0 ? 7 : 20);
        ASSERT_GT(program.SampleCount, 0);
        ASSERT_TRUE(IsRamp(Channel1(), Channel1()[0])) << "tick " << i;
        ASSERT_TRUE(ChannelsInStep()) << "tick " << i;
    }
    EXPECT_EQ(program.SampleCount, program.ScreenSamples);
}

TEST_F(TwoChannelsTest, OneChannelInputSaysSoAndKeepsTheWishForALaterStereoInput) {
    input.channels = 1;
    // The device's caps are read at its opening: reopen it as a device change does.
    ASSERT_TRUE(ReopenInput(program));
    // Counted after the reopening, which may itself ask for a ring; from here on a new entry could
    // come from the key alone.
    const std::size_t ringsBefore = input.rings.size();
    Key('2');
    EXPECT_TRUE(program.Channel2Wanted);
    EXPECT_FALSE(program.Channel2Active) << "never a copy of channel 1";
    EXPECT_EQ(input.rings.size(), ringsBefore) << "the ring is left as it is";
    EXPECT_EQ(program.ChannelNotice, OneChannelInputText);
    // Compared before any tick: the key handler itself must paint the notice.
    EXPECT_EQ(Screen(), ScreenOf(OneChannelInputText));
    Tick(20);
    EXPECT_TRUE(program.ChannelNoticeTick.has_value()) << "still on the frames";
    // Together with the tick above this passes the notice's full time, after which its start time
    // must be cleared.
    Ticks(ChannelNoticeMilliseconds);
    EXPECT_FALSE(program.ChannelNoticeTick.has_value());

    // A stereo input comes: it gets channel 2 without another key.
    input.channels = 2;
    // The open device still has the count it was opened with, so the second channel can appear
    // just through a reopening.
    ASSERT_TRUE(ReopenInput(program));
    EXPECT_TRUE(program.Channel2Active);
    EXPECT_EQ(LastRing().channels, 2);
    Ticks(100);
    EXPECT_TRUE(ChannelsInStep());
}

TEST_F(TwoChannelsTest, TriggerTakesItsCrossingsFromTheChosenChannel) {
    VirtualSignal sine;
    sine.kind = VirtualSignal::Kind::Sine;
    sine.frequency = 1000.0;
    sine.amplitude = 0.5;
    // A sine crosses zero at regular places with a known slope, which lets the first sample on the
    // screen be checked against bounds.
    sound.SetSignal(sine);
    // Without channel 2 the source stays channel 1, and the line says why.
    CtrlKey('T');
    EXPECT_EQ(program.TriggerChannel, 1);
    EXPECT_EQ(program.ChannelNotice, TriggerNeedsChannel2Text);
    // A result of 0 from rfind with position 0 means that the text begins with this string.
    EXPECT_EQ(TriggerStateText(program).rfind("trig \u2191", 0), 0u) << "no source named";

    Key('2');
    Key('T');  // rising
    // The largest change between neighbouring samples: amplitude times 2 pi f / rate. At 22050 Hz
    // that is 16383.5 x 0.285, about 4669, so the first sample at or after a crossing lies between
    // 0 and this value; the check allows 1 more for rounding.
    const double step = 0.5 * 32767 * 2 * M_PI * sine.frequency / program.SampleRate;
    struct Case {
        std::int32_t channel;
        const char* label;
    };
    for (const Case c : {Case{1, "trig CH1 \u2191"}, Case{2, "trig CH2 \u2191"}}) {
        // The key switches between the channels, so it is pressed just when the other one is
        // chosen.
        if (program.TriggerChannel != c.channel) CtrlKey('T');
        ASSERT_EQ(program.TriggerChannel, c.channel);
        EXPECT_EQ(TriggerStateText(program).rfind(c.label, 0), 0u) << TriggerStateText(program);
        // Time enough for a full page taken with the new source to replace the old one.
        Ticks(200);
        ASSERT_EQ(program.SampleCount, program.ScreenSamples);
        ASSERT_TRUE(ChannelsInStep()) << "both channels shown from the same index";
        const std::span<const std::int16_t> source = c.channel == 1 ? Channel1() : Channel2();
        // The screen starts at the chosen channel's rising crossing of 0.
        EXPECT_GE(source[0], 0) << "channel " << c.channel;
        EXPECT_LT(source[0], step + 1) << "channel " << c.channel;
        // Tells the two sources apart: channel 2 rises where channel 1 falls, so a trigger still
        // following channel 1 would show channel 2 falling here.
        EXPECT_GT(source[1], source[0]) << "channel " << c.channel;
    }
    EXPECT_EQ(store.Values["channels/trigger_channel"], "2");
}

TEST_F(TwoChannelsTest, WithoutChannelTwoTheRecordingIsAsItAlwaysWas) {
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(LastRing().channels, 1);
    // Compared whole and not by mask, so the first-channel flag must be absent too.
    EXPECT_EQ(LastRing().flags, DSCBCAPS_WAVEMAPPED) << "the server's mix, as before";
    EXPECT_EQ(Screen(), ScreenOf("RECORDING " + std::to_string(2 * program.SampleRate) +
                                 " bytes per second ..."));
}

TEST_F(TwoChannelsTest, RecordingStaysChannelOneAndTheScopeComesBackInTwo) {
    Key('2');
    Ticks(100);
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(LastRing().channels, 1);
    // With channel 2 wanted, the one-channel ring must ask for the first channel itself and not
    // for a mix of both. The mask lets other flags be set.
    EXPECT_EQ(LastRing().flags & DSCBCAPS_FIRSTCHANNEL, DSCBCAPS_FIRSTCHANNEL);
    const std::string recordingText = "RECORDING " + std::to_string(2 * program.SampleRate) +
                                      " bytes per second (channel 1 only) ...";
    EXPECT_EQ(Screen(), ScreenOf(recordingText));

    // 2 during the recording changes what is drawn, never the recording.
    const std::size_t rings = input.rings.size();
    Ticks(200);
    Key('2');
    // The first press switches the display off and the second brings the wish back; the ring count
    // below shows that neither reopened the ring being recorded.
    EXPECT_FALSE(program.Channel2Active);
    Key('2');
    Ticks(200);
    EXPECT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(input.rings.size(), rings);
    program.Form.RecordBtn.Click();
    ASSERT_GT(program.RecordedBytes, 0u);
    // A gap at either key press would break the ramp.
    EXPECT_TRUE(IsRamp(SamplesOf(program.RecordedData))) << "channel 1, every sample";
    const std::uint32_t bytes = program.RecordedBytes;
    // Bytes over 2 x rate give the seconds, as one 16-bit channel was recorded; the line also
    // repeats that channel 2 is missing.
    EXPECT_EQ(Screen(),
              ScreenOf("Stopped. Press \"PLAY\" to hear " + std::to_string(bytes) + " bytes. (" +
                       StatusSeconds(bytes, 2 * program.SampleRate) + " seconds, channel 1 only)"));

    program.Form.StartOscBtn.Click();
    EXPECT_TRUE(program.Channel2Active);
    EXPECT_EQ(LastRing().channels, 2);
    Ticks(100);
    EXPECT_TRUE(ChannelsInStep());
}

// The input changes while channel 2 is shown and gives one channel afterwards:
// its new device says so, or it refuses a two-channel ring. Back to one channel
// with a line, the wish kept.
TEST_F(TwoChannelsTest, LosingTheSecondChannelFallsBackToOne) {
    struct Case {
        const char* name;
        DWORD channels;
        bool refuse;
    };
    // In the first case the new device reports one channel. In the second it still reports two, so
    // the program learns of the loss just when its two-channel ring is refused.
    for (const Case c : {Case{"one-channel device", 1, false}, Case{"ring refused", 2, true}}) {
        SCOPED_TRACE(c.name);
        // Each round needs a working two-channel input again, and the settings must be made before
        // the reopening that reads them.
        input.channels = 2;
        input.refuseTwoChannels = false;
        ASSERT_TRUE(ReopenInput(program));
        // The wish survives the first round, and another press would switch it off.
        if (!program.Channel2Wanted) Key('2');
        ASSERT_TRUE(program.Channel2Active);
        Ticks(100);

        input.channels = c.channels;
        input.refuseTwoChannels = c.refuse;
        // The new values are set while the old device is still open; taking the devices away and
        // bringing them back forces the opening that picks them up.
        sound.SetCaptureDevicesPresent(false);
        Tick(20);
        ASSERT_TRUE(program.InputLost);
        sound.SetCaptureDevicesPresent(true);
        // One tick more than the retry time, so the attempt to reopen has surely come due.
        Ticks(InputRetryMilliseconds + 20);
        ASSERT_FALSE(program.InputLost);
        EXPECT_FALSE(program.Channel2Active);
        EXPECT_TRUE(program.Channel2Wanted);
        // The last request is the one that counts: in the refused case a two-channel request
        // stands before it in the list.
        EXPECT_EQ(LastRing().channels, 1);
        EXPECT_EQ(program.ChannelNotice, Channel2LostText);
        EXPECT_TRUE(program.ChannelNoticeTick.has_value());
        Ticks(100);
        EXPECT_TRUE(IsRamp(Channel1(), Channel1()[0]));
    }
}

TEST_F(TwoChannelsTest, RecordingThroughALossOfTheSecondChannelKeepsWhatCame) {
    Key('2');
    program.Form.RecordBtn.Click();
    Ticks(400);
    input.channels = 1;
    sound.SetCaptureDevicesPresent(false);
    Tick(20);
    // Losing the input ends the recording but keeps its data for playing.
    ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    // 400 ms were recorded and up to one 20 ms tick may be missing. At 22050 Hz, 380 ms are 2 x
    // 22050 x 380 / 1000 = 16758 bytes.
    EXPECT_GE(program.RecordedBytes, 2u * program.SampleRate * 380 / 1000);
    EXPECT_TRUE(IsRamp(SamplesOf(program.RecordedData)));
    sound.SetCaptureDevicesPresent(true);
    // Starting the scope opens the input again at once, without waiting for the retry time, and
    // meets the one-channel device.
    program.Form.StartOscBtn.Click();
    ASSERT_FALSE(program.InputLost);
    EXPECT_FALSE(program.Channel2Active);
    EXPECT_EQ(program.ChannelNotice, Channel2LostText);
}

TEST_F(TwoChannelsTest, ChannelChoicesAreKeptForTheNextRun) {
    Key('2');
    CtrlKey('T');
    EXPECT_EQ(store.Values["channels/channel2"], "true");
    EXPECT_EQ(store.Values["channels/trigger_channel"], "2");

    // A second program on the same store stands for the next run; it is set up in the same order
    // as in SetUp but gets no key, so what it shows can come from the store alone.
    Program next{{clock, dialogs, input, aboutBox, aboutSettings, opener}};
    next.Settings = &store;
    next.CommandLine = {"oscilloscope"};
    LoadFormDescription(next.Form);
    WireHandlers(next);
    FormCreate(next);
    next.Form.PaintBox1.ClientWidth = 625;
    next.Form.PaintBox1.ClientHeight = 395;
    FormResize(next);
    EXPECT_TRUE(next.Channel2Wanted);
    EXPECT_TRUE(next.Channel2Active) << "the scope starts in two channels";
    EXPECT_EQ(next.TriggerChannel, 2);

    // Texts that cannot be used keep the defaults.
    store.Values["channels/channel2"] = "yes";
    store.Values["channels/trigger_channel"] = "3";
    Program third{{clock, dialogs, input, aboutBox, aboutSettings, opener}};
    third.Settings = &store;
    // Loading alone is enough here, as no window or sound is needed to see which values were
    // accepted.
    LoadSettings(third);
    EXPECT_FALSE(third.Channel2Wanted);
    EXPECT_EQ(third.TriggerChannel, 1);
}

}  // namespace
