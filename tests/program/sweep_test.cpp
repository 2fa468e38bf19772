// The sweep modes of the trigger on the virtual sound device: Single holds the
// first burst after it was armed, Normal keeps its last screen through silence,
// the force key, and the label that names the sweep.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "drawing/memory_surface.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
#include "program/measure/trigger.h"
#include "program/program_fixture.h"
#include "program/scope/trace.h"

namespace {

constexpr double Rate = 22050.0;  // the virtual scope's rate at start

// `before` samples of silence, `toneMs` of a sine starting downwards (so its first
// rising crossing of 0 comes half a period in), then silence up to `loopMs`.
VirtualSignal Burst(std::size_t before, double toneMs, double loopMs, double hertz) {
    VirtualSignal signal;
    signal.kind = VirtualSignal::Kind::WavFile;
    const auto total = static_cast<std::size_t>(loopMs * Rate / 1000);
    const auto tone = static_cast<std::size_t>(toneMs * Rate / 1000);
    signal.wavSamples.assign(total, 0);
    for (std::size_t i = 0; i < tone; ++i) {
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / Rate;
        signal.wavSamples[before + i] =
            static_cast<std::int16_t>(std::lrint(-16000 * std::sin(phase)));
    }
    return signal;
}

// The first rising crossing of 0 in `samples` after they were below -655.
std::size_t FirstRisingCrossing(const std::vector<std::int16_t>& samples) {
    bool below = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -TriggerHysteresis) below = true;
        if (below && samples[i] >= 0) return i;
    }
    return samples.size();
}

class SweepTest : public ProgramFixture {
  protected:
    std::vector<std::int16_t> Shown() const {
        const std::int16_t* s = program.ScopeBuffer.Samples();
        return {s, s + program.SampleCount};
    }
    // The shown screen as it starts at `offset` of the looped signal.
    std::vector<std::int16_t> LoopFrom(const VirtualSignal& signal, std::size_t offset) const {
        std::vector<std::int16_t> screen;
        for (std::int32_t i = 0; i < program.ScreenSamples; ++i) {
            screen.push_back(signal.wavSamples[(offset + static_cast<std::size_t>(i)) %
                                               signal.wavSamples.size()]);
        }
        return screen;
    }
    std::string Label() const { return TriggerLabelText(program); }
    // The different screens shown over 40 uneven frames, once the history is full.
    std::set<std::vector<std::int16_t>> ScreensShown() {
        std::set<std::vector<std::int16_t>> screens;
        for (int frame = 0; frame < 40; ++frame) {
            Tick(frame % 3 == 0 ? 27 : 20);
            if (program.TriggerHistory.size() <
                2u * static_cast<std::size_t>(program.ScreenSamples))
                continue;
            screens.insert(Shown());
        }
        return screens;
    }
};

TEST_F(SweepTest, SingleHoldsTheFirstBurstUntilArmedAgain) {
    // A 5 ms burst every 700 ms, 300 ms into the loop.
    const VirtualSignal burst = Burst(6615, 5, 700, 1000);
    sound.SetSignal(burst);
    Start();
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    ASSERT_EQ(program.Sweep, SweepMode::Single);
    EXPECT_EQ(program.Trigger, TriggerMode::Rising);
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v single armed");
    const std::vector<std::int16_t> held = LoopFrom(burst, FirstRisingCrossing(burst.wavSamples));
    for (int frame = 0; frame < 100; ++frame) {  // 2 s: three bursts
        Tick(20);
        if (frame * 20 < 450) continue;  // the first burst has its screen after 430 ms
        ASSERT_EQ(Label(), "trig \u2191 0.0000 v single held") << frame;
        ASSERT_EQ(Shown(), held) << frame;
    }
    // Armed again, the screen stays until the next burst fills it.
    MeasureKeyPress(program, 'O');
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v single armed");
    Tick(20);
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v single armed");
    EXPECT_EQ(Shown(), held);
    for (int frame = 0; frame < 40 && !program.SweepHeld; ++frame) Tick(20);
    EXPECT_TRUE(program.SweepHeld);
    EXPECT_EQ(Shown(), held);
    // Leaving Single lets the scope run again: the newest screen is silence.
    MeasureKeyPress(program, 'N');
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v auto");
    for (int frame = 0; frame < 20; ++frame) Tick(20);
    EXPECT_EQ(Shown(),
              std::vector<std::int16_t>(static_cast<std::size_t>(program.ScreenSamples), 0));
}

TEST_F(SweepTest, SingleTakesTheFirstCrossingEvenWhenFramesComeLate) {
    // A burst every 40 ms and frames 120 ms apart: when the first burst after
    // arming has its screen, several later ones have come too.
    const VirtualSignal bursts = Burst(220, 5, 40, 1000);
    sound.SetSignal(bursts);
    Start();
    Tick(20);
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    const std::uint64_t armedAt = program.HistoryEnd;
    Tick(120);
    Tick(120);
    ASSERT_TRUE(program.SweepHeld);
    // The first burst after arming, in the loop of 882 samples.
    std::size_t crossing = FirstRisingCrossing(bursts.wavSamples);
    while (crossing < armedAt) crossing += bursts.wavSamples.size();
    EXPECT_EQ(Shown(), LoopFrom(bursts, crossing));
}

TEST_F(SweepTest, NormalKeepsTheLastScreenThroughSilence) {
    // 1 s of 440 Hz, then 3 s of silence.
    const VirtualSignal toneThenSilence = Burst(0, 1000, 4000, 440);
    sound.SetSignal(toneThenSilence);
    Start();
    MeasureKeyPress(program, 'N');
    ASSERT_EQ(program.Sweep, SweepMode::Normal);
    for (int frame = 0; frame < 45; ++frame) Tick(20);  // 900 ms of the tone
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v normal");
    const std::vector<std::int16_t> last = Shown();
    ASSERT_EQ(last.size(), static_cast<std::size_t>(program.ScreenSamples));
    ASSERT_GT(*std::max_element(last.begin(), last.end()), 15000);
    for (int frame = 0; frame < 30; ++frame) Tick(20);  // the tone has ended
    const std::vector<std::int16_t> lastOfTone = Shown();
    for (int frame = 0; frame < 100; ++frame) {  // 2 s of silence
        Tick(20);
        ASSERT_EQ(Label(), "trig \u2191 0.0000 v normal wait") << frame;
        ASSERT_EQ(Shown(), lastOfTone) << frame;
    }
    ASSERT_GT(*std::max_element(lastOfTone.begin(), lastOfTone.end()), 15000);
    // Ctrl+O forces the newest screen: silence.
    MeasureCtrlKeyPress(program, 'O');
    EXPECT_EQ(Shown(),
              std::vector<std::int16_t>(static_cast<std::size_t>(program.ScreenSamples), 0));
}

TEST_F(SweepTest, ForceHoldsASingleAtOnce) {
    sound.SetSignal(Burst(0, 0, 1000, 1000));  // silence only
    Start();
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    for (int frame = 0; frame < 20; ++frame) Tick(20);
    EXPECT_FALSE(program.SweepHeld);
    MeasureCtrlKeyPress(program, 'O');
    EXPECT_TRUE(program.SweepHeld);
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v single held");
}

TEST_F(SweepTest, KeysCycleTheSweepAndAFreeTriggerEndsIt) {
    Start();
    EXPECT_EQ(program.Sweep, SweepMode::Auto);
    MeasureKeyPress(program, 'T');
    // Until the sweep key is used, the label is the plain trigger state.
    EXPECT_EQ(Label(), TriggerStateText(program));
    const std::vector<SweepMode> cycle{SweepMode::Normal, SweepMode::Single, SweepMode::Auto,
                                       SweepMode::Normal};
    for (const SweepMode expected : cycle) {
        MeasureKeyPress(program, 'N');
        EXPECT_EQ(program.Sweep, expected);
    }
    EXPECT_EQ(Label(), "trig \u2191 0.0000 v normal");
    // The trigger back to Free takes the sweep back to Auto.
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'T');
    EXPECT_EQ(program.Trigger, TriggerMode::Free);
    EXPECT_EQ(program.Sweep, SweepMode::Auto);
    // O and Ctrl+O do nothing in Auto.
    MeasureKeyPress(program, 'O');
    MeasureCtrlKeyPress(program, 'O');
    EXPECT_EQ(program.Sweep, SweepMode::Auto);
    EXPECT_EQ(program.Trigger, TriggerMode::Free);
}

class TriggerPoint : public SweepTest, public testing::WithParamInterface<int> {
  protected:
    std::size_t Pre() const {
        return static_cast<std::size_t>(program.ScreenSamples) *
               static_cast<std::size_t>(GetParam()) / 100;
    }
    void SetPoint() {
        for (int step = 0; step < GetParam() / 10; ++step) MeasureKeyPress(program, ']');
        ASSERT_EQ(program.TriggerPointPercent, GetParam());
    }
};

TEST_P(TriggerPoint, SingleShowsTheSilenceBeforeTheBurst) {
    const VirtualSignal burst = Burst(6615, 5, 700, 1000);
    sound.SetSignal(burst);
    Start();
    SetPoint();
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    for (int frame = 0; frame < 30; ++frame) Tick(20);
    ASSERT_TRUE(program.SweepHeld);
    const std::size_t crossing = FirstRisingCrossing(burst.wavSamples);
    EXPECT_EQ(Shown(), LoopFrom(burst, crossing - Pre()));
    // Left of the crossing: the burst's first half period, and silence before it.
    const std::vector<std::int16_t> shown = Shown();
    const std::size_t silent = Pre() > crossing - 6615 ? Pre() - (crossing - 6615) : 0;
    EXPECT_EQ(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(silent), 0),
              static_cast<std::ptrdiff_t>(silent));
    EXPECT_DOUBLE_EQ(TriggerTimeOffset(program), -static_cast<double>(Pre()) / Rate);
}

TEST_P(TriggerPoint, AutoPutsEveryCrossingAtThePoint) {
    VirtualSignal tone;
    tone.frequency = 440;
    sound.SetSignal(tone);
    Start();
    SetPoint();
    MeasureKeyPress(program, 'T');
    for (int frame = 0; frame < 30; ++frame) {
        Tick(frame % 3 == 0 ? 27 : 20);
        if (program.TriggerHistory.size() < 2u * static_cast<std::size_t>(program.ScreenSamples))
            continue;
        const std::vector<std::int16_t> shown = Shown();
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(program.ScreenSamples));
        if (Pre() > 0) {
            EXPECT_LT(shown[Pre() - 1], 0) << frame;
        }
        EXPECT_GE(shown[Pre()], 0) << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Percent, TriggerPoint, testing::Values(0, 50, 90));

TEST_F(SweepTest, TriggerPointStepsStayWithinTheScreen) {
    Start();
    MeasureKeyPress(program, '[');
    EXPECT_EQ(program.TriggerPointPercent, 0);
    for (int step = 0; step < 12; ++step) MeasureKeyPress(program, ']');
    EXPECT_EQ(program.TriggerPointPercent, 100);
    MeasureKeyPress(program, '[');
    EXPECT_EQ(program.TriggerPointPercent, 90);
    // The trigger off, the time labels count from the screen's left edge.
    EXPECT_EQ(TriggerTimeOffset(program), 0.0);
}

TEST_F(SweepTest, TriggerPointMarkerAndATickAtTheCrossing) {
    MemorySurface surface{626, 396};
    VirtualSignal tone;
    sound.SetSignal(tone);
    Start();
    program.Form.PaintBox1.Surface = &surface;
    MeasureKeyPress(program, 'T');
    for (int frame = 0; frame < 20; ++frame) Tick(20);
    program.Form.StartOscBtn.Click();  // frozen: the frames differ only by what is drawn
    const auto render = [&] {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        const BMFast& bitmap = *program.Drawing.DrawBitmap;
        return std::vector<std::uint8_t>(bitmap.Bits,
                                         bitmap.Bits + bitmap.Width * bitmap.Height * 4);
    };
    const std::vector<std::uint8_t> atEdge = render();
    for (int step = 0; step < 5; ++step) MeasureKeyPress(program, ']');
    const std::vector<std::uint8_t> atHalf = render();
    const BMFast& bitmap = *program.Drawing.DrawBitmap;
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    const std::int32_t pointX = left + program.ScreenSamples / 2 / program.SamplesPerPixel;
    const auto pixel = [&](const std::vector<std::uint8_t>& frame, std::int32_t x, std::int32_t y) {
        // The bitmap's rows lie bottom-up in memory.
        const std::size_t at =
            (static_cast<std::size_t>(bitmap.Height - 1 - y) * bitmap.Width + x) * 4;
        return std::vector<std::uint8_t>(frame.begin() + at, frame.begin() + at + 4);
    };
    // Above the grid only the marker is new.
    bool marker = false;
    for (std::int32_t y = 0; y <= 8; ++y) {
        for (std::int32_t x = 0; x < bitmap.Width; ++x) {
            if (pixel(atEdge, x, y) == pixel(atHalf, x, y)) continue;
            ASSERT_LE(std::abs(x - pointX), 4) << x << ", " << y;
            marker = true;
        }
    }
    EXPECT_TRUE(marker);
    // The time ticks count from the crossing: a grid line runs through it, where
    // the background was before.
    EXPECT_EQ(pixel(atEdge, pointX, 20), pixel(atEdge, pointX + 3, 20));
    EXPECT_NE(pixel(atHalf, pointX, 20), pixel(atHalf, pointX + 3, 20));
    // Back at the edge: the frame is the one of before, pixel for pixel.
    for (int step = 0; step < 5; ++step) MeasureKeyPress(program, '[');
    EXPECT_EQ(render(), atEdge);
}

// Per period of 220 samples (about 100 Hz): a sine cycle of 0.5 of full scale,
// then one of 0.2, both starting downwards: two rising crossings of 0, 110
// samples (4.99 ms) apart.
VirtualSignal TwoCrossingsPerPeriod() {
    VirtualSignal signal;
    signal.kind = VirtualSignal::Kind::WavFile;
    for (const double amplitude : {16000.0, 6500.0}) {
        for (int i = 0; i < 110; ++i) {
            signal.wavSamples.push_back(static_cast<std::int16_t>(
                std::lrint(-amplitude * std::sin(2 * std::numbers::pi * i / 110))));
        }
    }
    return signal;
}

TEST_F(SweepTest, HoldoffTakesOneCrossingPerPeriod) {
    sound.SetSignal(TwoCrossingsPerPeriod());
    Start();
    MeasureKeyPress(program, 'T');
    // Without a holdoff the newest crossing is either of the two.
    EXPECT_GT(ScreensShown().size(), 1u);
    // 5 ms: more than the 4.99 ms between the two, less than the period.
    for (int step = 0; step < 6; ++step) MeasureKeyPress(program, '}');
    ASSERT_DOUBLE_EQ(program.HoldoffSeconds, 0.005);
    EXPECT_EQ(ScreensShown().size(), 1u);
}

TEST_F(SweepTest, ASingleArmedAgainWaitsOutTheHoldoff) {
    VirtualSignal tone;
    tone.frequency = 440;
    sound.SetSignal(tone);
    Start();
    for (int step = 0; step < 12; ++step) MeasureKeyPress(program, '}');
    ASSERT_DOUBLE_EQ(program.HoldoffSeconds, 0.5);
    MeasureKeyPress(program, 'N');
    MeasureKeyPress(program, 'N');
    for (int frame = 0; frame < 10; ++frame) Tick(20);
    ASSERT_TRUE(program.SweepHeld);
    const std::uint64_t first = program.LastCrossing;
    MeasureKeyPress(program, 'O');
    int frames = 0;
    for (; frames < 50 && !program.SweepHeld; ++frames) Tick(20);
    ASSERT_TRUE(program.SweepHeld);
    // 440 Hz crosses every 50 samples, but the next screen comes after the holdoff.
    EXPECT_GE(program.LastCrossing - first, 11025u);
    EXPECT_LT(program.LastCrossing - first, 11025u + 51u);
}

TEST_F(SweepTest, HoldoffLongerThanAFrameKeepsShowingTheCrossingTaken) {
    VirtualSignal tone;
    tone.frequency = 440;
    sound.SetSignal(tone);
    Start();
    MeasureKeyPress(program, 'T');
    for (int step = 0; step < 10; ++step) MeasureKeyPress(program, '}');
    ASSERT_DOUBLE_EQ(program.HoldoffSeconds, 0.1);  // five frames
    for (int frame = 0; frame < 40; ++frame) {
        Tick(20);
        const std::vector<std::int16_t>& history = program.TriggerHistory;
        if (history.size() < 2u * static_cast<std::size_t>(program.ScreenSamples)) continue;
        const std::vector<std::int16_t> shown = Shown();
        const auto at = std::search(history.begin() + 1, history.end(), shown.begin(), shown.end());
        ASSERT_NE(at, history.end()) << frame;
        EXPECT_TRUE(*(at - 1) < 0 && *at >= 0) << frame << ": " << *(at - 1) << ", " << *at;
    }
}

TEST_F(SweepTest, HoldoffStepsOneTwoFiveFromZeroToOneSecond) {
    Start();
    MeasureKeyPress(program, '{');
    EXPECT_EQ(program.HoldoffSeconds, 0.0);
    const std::vector<double> up{0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01,
                                 0.02,   0.05,   0.1,    0.2,   0.5,   1.0,   1.0};
    for (const double expected : up) {
        MeasureKeyPress(program, '}');
        EXPECT_DOUBLE_EQ(program.HoldoffSeconds, expected);
    }
    MeasureKeyPress(program, '{');
    EXPECT_DOUBLE_EQ(program.HoldoffSeconds, 0.5);
}

}  // namespace
