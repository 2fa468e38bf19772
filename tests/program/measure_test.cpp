// The trigger and the measurement readout on the virtual sound device: the
// readings of known tones, the first sample of triggered frames, the fall-back to
// free running, and the keys and the Ctrl click that switch them.
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "drawing/memory_surface.h"
#include "measure/readout_text.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
#include "program/measure/trigger.h"
#include "program/program_fixture.h"

namespace {

// Tone amplitudes are fractions of this peak. At amplitude 0.5 a tone swings about 16383 units
// either way, so its peak to peak equals this whole constant, which is why the sine cases expect
// plain FullScale.
constexpr double FullScale = 32767.0;

VirtualSignal Tone(VirtualSignal::Kind kind, double hertz, double amplitude) {
    VirtualSignal signal;
    signal.kind = kind;
    signal.frequency = hertz;
    signal.amplitude = amplitude;
    return signal;
}

// A second scope beside the test's own, fed the same signal and ticked alike.
struct SideScope : ProgramFixture {
    // The test base class leaves TestBody pure virtual, so an empty body is needed before the
    // fixture can stand as a local object inside another test. The using lines make the inherited
    // members reachable from there.
    void TestBody() override {}
    using ProgramFixture::program;
    using ProgramFixture::sound;
    using ProgramFixture::Start;
    using ProgramFixture::Tick;
};

class MeasureTest : public ProgramFixture {
  protected:
    // Returns a copy, so a frame held by a test does not change when a later tick rewrites the
    // scope's buffer.
    std::vector<std::int16_t> Shown() const {
        const std::int16_t* s = program.ScopeBuffer.Samples();
        return {s, s + program.SampleCount};
    }

    // Where the frame on screen starts in the trigger's history, or -1.
    std::ptrdiff_t FrameStartInHistory() const {
        // Compares the whole screen byte for byte at each offset and returns the lowest one that
        // matches. An empty screen, or one longer than the history, gives -1. The loop bound
        // includes the offset where the screen ends exactly at the history's newest sample.
        const std::vector<std::int16_t>& history = program.TriggerHistory;
        const std::int16_t* shown = program.ScopeBuffer.Samples();
        const auto count = static_cast<std::size_t>(program.SampleCount);
        if (count == 0 || count > history.size()) return -1;
        for (std::size_t k = 0; k + count <= history.size(); ++k) {
            if (std::memcmp(history.data() + k, shown, count * sizeof(std::int16_t)) == 0) {
                return static_cast<std::ptrdiff_t>(k);
            }
        }
        return -1;
    }

    std::int32_t CentreY() const { return program.Drawing.ClipRect.Height / 2; }

    MemorySurface surface{626, 396};
};

// Expected levels are in sample units and the test turns them into volts. A frequency of 0 marks a
// signal for which no frequency may be reported, and its tolerance is then unused.
struct AccuracyCase {
    const char* name;
    VirtualSignal signal;
    const char* rate;
    int paintWidth;
    int samplesPerPixel;
    double hertz;           // 0: none to read
    double hertzTolerance;  // Hz
    double peakToPeak;      // sample units
    double rms;             // sample units
};

void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasureAccuracy : public MeasureTest, public testing::WithParamInterface<AccuracyCase> {};

TEST_P(MeasureAccuracy, ReadsTheToneOnScreen) {
    const AccuracyCase& c = GetParam();
    sound.SetSignal(c.signal);
    Create({"R", c.rate});
    Resize(c.paintWidth, 395);
    program.Form.TrackBar2.SetPosition(c.samplesPerPixel);
    // These ticks make 600 ms of sound, enough to fill the screen in the slowest case: 2815
    // samples at 22050 Hz take 128 ms, and 17290 samples at 190 kHz take 91 ms. The assertion
    // after it makes sure that a full screen is measured.
    for (int i = 0; i < 30; ++i) Tick(20);
    ASSERT_EQ(program.SampleCount, program.ScreenSamples);

    const ScreenReading reading = MeasureScreen(program);
    if (c.hertz == 0) {
        EXPECT_FALSE(reading.Hertz);
        // Twelve bytes reach through both labels and both placeholders when NoValue is three bytes
        // long: 2 + 3 + 4 + 3. A placeholder of another length needs another count here.
        EXPECT_EQ(reading.Text.substr(0, 12), std::string("f ") + NoValue + "  T " + NoValue);
    } else {
        ASSERT_TRUE(reading.Hertz);
        EXPECT_NEAR(*reading.Hertz, c.hertz, c.hertzTolerance);
        EXPECT_NE(reading.Text.find(FrequencyText(*reading.Hertz)), std::string::npos);
    }
    // On the 0.1 v scale a full-scale sample reads 0.05 v, whatever the window's
    // height (the trace is drawn to meet the labels), as the command and the CSV say.
    const double voltsPerUnit = 0.05 / 32768.0;
    // Levels must be present even for silence, where the frequency is not. The assertion also
    // guards the dereferences below.
    ASSERT_TRUE(reading.PeakToPeakVolts && reading.RmsVolts);
    // The tolerance is one percent of the expected value. The added 1e-9 keeps it above zero for
    // silence, where a purely relative tolerance would demand exact equality.
    EXPECT_NEAR(*reading.PeakToPeakVolts, c.peakToPeak * voltsPerUnit,
                0.01 * c.peakToPeak * voltsPerUnit + 1e-9);
    EXPECT_NEAR(*reading.RmsVolts, c.rms * voltsPerUnit, 0.01 * c.rms * voltsPerUnit + 1e-9);
}

// A sine's RMS is its peak over the square root of two, so amplitude 0.5 gives 16383.5 / 1.414,
// about 11585 units. A square wave's RMS is its peak, so amplitude 0.3 gives 0.3 of full scale,
// with twice that from peak to peak.
INSTANTIATE_TEST_SUITE_P(
    Tones, MeasureAccuracy,
    testing::Values(
        AccuracyCase{"kilohertz_sine", Tone(VirtualSignal::Kind::Sine, 1000, 0.5), "22050", 625, 5,
                     1000.0, 0.5, FullScale, FullScale / 2 / std::numbers::sqrt2},
        // 37.3 Hz needs a wide screen at 190 kHz: 1729 pixels of 10 samples, 3.4 periods.
        AccuracyCase{"low_tone_fast_rate", Tone(VirtualSignal::Kind::Sine, 37.3, 0.5), "190000",
                     1920, 10, 37.3, 0.0373, FullScale, FullScale / 2 / std::numbers::sqrt2},
        AccuracyCase{"square", Tone(VirtualSignal::Kind::Square, 100, 0.3), "22050", 625, 5, 100.0,
                     0.1, 0.6 * FullScale, 0.3 * FullScale},
        AccuracyCase{"silence", Tone(VirtualSignal::Kind::Silence, 0, 0), "22050", 625, 5, 0, 0, 0,
                     0}),
    [](const testing::TestParamInfo<AccuracyCase>& info) { return std::string(info.param.name); });

TEST_F(MeasureTest, NothingOnScreenReadsDashesOnly) {
    Start();
    // Setting the count to zero empties the screen as far as the measurement is concerned,
    // whatever the start has already captured.
    program.SampleCount = 0;
    const ScreenReading reading = MeasureScreen(program);
    EXPECT_FALSE(reading.Hertz || reading.PeakToPeakVolts || reading.RmsVolts || reading.MeanVolts);
    EXPECT_EQ(reading.Text, ReadoutText(std::nullopt, std::nullopt, 1, 4));
}

// Presses count from the free-running state. A negative row count puts the click below the centre,
// which is a negative level.
struct TriggerCase {
    const char* name;
    int presses;          // of T: 1 rising, 2 falling
    int rowsAboveCentre;  // of the Ctrl click that sets the level
};

void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggeredFrames : public MeasureTest, public testing::WithParamInterface<TriggerCase> {};

// Finds the displayed frame inside the trigger's history, since the sample just before the frame
// is not on screen, and checks that the pair straddles the level in the chosen direction.
TEST_P(TriggeredFrames, EveryFrameStartsAtACrossingOfTheLevel) {
    const TriggerCase& c = GetParam();
    // 440 Hz at 22050 Hz: 56.17 periods on the 2815 samples of a screen.
    sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 440, 0.5));
    Start();
    program.Form.PaintBox1.Surface = &surface;
    for (int i = 0; i < c.presses; ++i) MeasureKeyPress(program, 'T');
    PaintBoxCtrlClick(program, 300, CentreY() - c.rowsAboveCentre);
    // Read after the click, which is what sets it. Nothing in the loop moves the level again.
    const double level = program.TriggerLevel;
    for (int frame = 0; frame < 40; ++frame) {
        Tick(frame % 3 == 0 ? 27 : 20);  // uneven ticks, as a busy desktop gives
        // Frames are judged once the history holds two screens, 5630 samples or about 255 ms here.
        // The 40 ticks add up to 898 ms, which leaves many frames to check after that.
        if (program.TriggerHistory.size() < 2u * static_cast<std::size_t>(program.ScreenSamples))
            continue;
        ASSERT_EQ(program.SampleCount, program.ScreenSamples) << frame;
        const std::ptrdiff_t start = FrameStartInHistory();
        // Zero is refused as well as -1, because the next line reads the sample before the frame.
        ASSERT_GT(start, 0) << frame;
        const double before = program.TriggerHistory[static_cast<std::size_t>(start) - 1];
        const double first = program.TriggerHistory[static_cast<std::size_t>(start)];
        // A sample equal to the level belongs to the far side of the crossing. With a rising
        // trigger at level 0, the pair -5, 0 passes and the pair 0, 5 does not.
        if (program.Trigger == TriggerMode::Rising) {
            EXPECT_TRUE(before < level && first >= level)
                << frame << ": " << before << ", " << first;
        } else {
            EXPECT_TRUE(before > level && first <= level)
                << frame << ": " << before << ", " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, TriggeredFrames,
                         testing::Values(TriggerCase{"rising_at_zero", 1, 0},
                                         TriggerCase{"rising_above", 1, 40},
                                         TriggerCase{"falling_below", 2, -55}),
                         [](const testing::TestParamInfo<TriggerCase>& info) {
                             return std::string(info.param.name);
                         });

// Runs two scopes in step on the same noise, with the trigger switched on in one of them, and
// expects identical screens after each tick.
TEST_F(MeasureTest, NoiseAloneRunsFreeAndFreeAgainContinuesFromTheNewest) {
    // Noise of ±400 units stays inside the hysteresis: nothing arms the trigger.
    VirtualSignal noise;
    noise.kind = VirtualSignal::Kind::WavFile;
    // The fixed seed repeats the same noise from run to run, so a failing frame can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-400, 400);
    for (int i = 0; i < 7919; ++i)
        noise.wavSamples.push_back(static_cast<std::int16_t>(value(random)));

    SideScope freeRunning;
    sound.SetSignal(noise);
    freeRunning.sound.SetSignal(noise);
    Start();
    freeRunning.Start();
    MeasureKeyPress(program, 'T');
    for (int frame = 0; frame < 20; ++frame) {
        Tick(20);
        freeRunning.Tick(20);
        ASSERT_EQ(Shown(), std::vector<std::int16_t>(freeRunning.program.ScopeBuffer.Samples(),
                                                     freeRunning.program.ScopeBuffer.Samples() +
                                                         freeRunning.program.SampleCount))
            << frame;
    }
}

TEST_F(MeasureTest, BackToFreeShowsWhatAnUntriggeredScopeShows) {
    SideScope freeRunning;
    sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 440, 0.5));
    freeRunning.sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 440, 0.5));
    Start();
    freeRunning.Start();
    // Reads the side scope's buffer anew at each call, so it gives that scope's screen as of its
    // latest tick.
    const auto freeFrame = [&] {
        const std::int16_t* s = freeRunning.program.ScopeBuffer.Samples();
        return std::vector<std::int16_t>(s, s + freeRunning.program.SampleCount);
    };
    MeasureKeyPress(program, 'T');
    // Screens may agree on some ticks by chance, so one difference in ten is enough. Without any,
    // the equality checked after returning to Free would prove nothing about the switch.
    bool differed = false;
    for (int frame = 0; frame < 10; ++frame) {
        Tick(20);
        freeRunning.Tick(20);
        differed = differed || Shown() != freeFrame();
    }
    EXPECT_TRUE(differed);  // the trigger held the trace where free running did not
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'T');
    EXPECT_EQ(program.Trigger, TriggerMode::Free);
    // Compared before another tick, so the key press itself has to bring the untriggered screen
    // back.
    EXPECT_EQ(Shown(), freeFrame());
    for (int frame = 0; frame < 3; ++frame) {
        Tick(20);
        freeRunning.Tick(20);
        EXPECT_EQ(Shown(), freeFrame()) << frame;
    }
}

TEST_F(MeasureTest, RecordedViewIsNotTriggered) {
    sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 440, 0.5));
    Start();
    MeasureKeyPress(program, 'T');
    for (int frame = 0; frame < 5; ++frame) Tick(20);
    // Kept to show that a tick in the recorded view neither adds to the trigger's history nor
    // trims it.
    const std::size_t history = program.TriggerHistory.size();
    program.Mode = OperatingMode::ShowingRecording;
    program.ShowFromMemory = true;
    std::vector<std::int16_t> page(program.ScreenSamples);
    // Each sample holds its own index, so a screen that started anywhere but at the page's first
    // sample would show at once in the comparison below.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::int16_t>(i);
    program.ShowData =
        SampleBlock::CopyOf({reinterpret_cast<const std::uint8_t*>(page.data()), page.size() * 2});
    // Counted in bytes, two for each 16-bit sample.
    program.RecordingCopyBytes = static_cast<std::int32_t>(page.size() * 2);
    Tick(20);
    // Keeps the loop below from passing on an empty or nearly empty screen.
    ASSERT_GT(program.SampleCount, 100);
    for (std::int32_t i = 0; i < program.SampleCount; ++i) ASSERT_EQ(Shown()[i], i);
    EXPECT_EQ(program.TriggerHistory.size(), history);
}

TEST_F(MeasureTest, KeysCycleTheTriggerAndToggleTheReadout) {
    Start();
    // The fourth entry repeats the first to prove that the cycle wraps round.
    const std::vector<TriggerMode> cycle{TriggerMode::Rising, TriggerMode::Falling,
                                         TriggerMode::Free, TriggerMode::Rising};
    for (const TriggerMode expected : cycle) {
        MeasureKeyPress(program, 'T');
        EXPECT_EQ(program.Trigger, expected);
    }
    MeasureKeyPress(program, 'M');
    EXPECT_TRUE(program.ReadoutShown);
    // A key without a binding here must leave both the readout and the trigger as they were.
    MeasureKeyPress(program, 'Q');
    EXPECT_TRUE(program.ReadoutShown);
    EXPECT_EQ(program.Trigger, TriggerMode::Rising);
    MeasureKeyPress(program, 'M');
    EXPECT_FALSE(program.ReadoutShown);
}

TEST_F(MeasureTest, CtrlClickSetsTheLevelInTheVoltsOfTheYScope) {
    Start();
    MeasureKeyPress(program, 'T');
    // Ten of these steps on either side of the centre reach the outer volt labels, which stand for
    // half the scale's voltage: 0.05 v on the 0.1 v scale, 5 v on the 10 v one.
    const std::int32_t step = program.TraceHeight / 20;
    // The row of the top volt label, and the row of the bottom one.
    PaintBoxCtrlClick(program, 100, CentreY() - 10 * step);
    EXPECT_EQ(TriggerStateText(program), "trig \u2191 0.0500 v");
    // The level is held in sample units, so a change of scale alters the text without another
    // click.
    program.Form.RadioGroup1.SetItemIndex(2);  // "10v"
    EXPECT_EQ(TriggerStateText(program), "trig \u2191 5.00 v");
    PaintBoxCtrlClick(program, 100, CentreY() + 10 * step);
    EXPECT_EQ(TriggerStateText(program), "trig \u2191 -5.00 v");
    // Far outside the trace the level stops at full scale.
    PaintBoxCtrlClick(program, 100, -5000);
    EXPECT_DOUBLE_EQ(program.TriggerLevel, 32767.0);
}

TEST_F(MeasureTest, MarkerLabelAndReadoutDrawOnlyInTheirPlaces) {
    sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 440, 0.5));
    Start();
    for (int frame = 0; frame < 5; ++frame) Tick(20);
    program.Form.StartOscBtn.Click();  // frozen: the frames differ only by what is drawn
    // Recomposes the frame from the same samples and copies the bitmap at four bytes a pixel, so
    // two results can be compared after the bitmap is drawn over.
    const auto render = [&] {
        ComposeFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
        const BMFast& bitmap = *program.Drawing.DrawBitmap;
        return std::vector<std::uint8_t>(bitmap.Bits,
                                         bitmap.Bits + bitmap.Width * bitmap.Height * 4);
    };
    const std::vector<std::uint8_t> plain = render();
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'M');
    const std::vector<std::uint8_t> marked = render();
    const std::int32_t width = program.Drawing.DrawBitmap->Width;
    // The trace is centred in the clip rectangle, so half the spare width lies to its left, where
    // the marker goes.
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    bool readout = false;
    bool label = false;
    bool marker = false;
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        if (std::memcmp(&plain[i], &marked[i], 4) == 0) continue;
        // In a bitmap 600 wide and 400 high, for example, byte 2404 is pixel 601: column 1 of the
        // second row in memory, which is y 398 on screen.
        const auto x = static_cast<std::int32_t>(i / 4) % width;
        // The bitmap's rows lie bottom-up in memory.
        const std::int32_t y =
            program.Drawing.DrawBitmap->Height - 1 - static_cast<std::int32_t>(i / 4) / width;
        // The readout and label boxes share some rows but are kept apart by ten columns, so a
        // changed pixel there counts for one of them at most. The marker is expected around the
        // centre row because no click has moved the level.
        const bool inReadout = y >= 10 && y < 30 && x >= left && x < width - 160;
        const bool inLabel = y >= 20 && y < 50 && x >= width - 150;
        const bool inMarker = x >= left - 10 && x < left && std::abs(y - CentreY()) <= 4;
        ASSERT_TRUE(inReadout || inLabel || inMarker) << x << ", " << y;
        readout = readout || inReadout;
        label = label || inLabel;
        marker = marker || inMarker;
    }
    // The loop would also pass if nothing had been drawn, so all three marks must have been seen.
    EXPECT_TRUE(readout && label && marker);
    // Off again: the frame is the plain one, pixel for pixel.
    MeasureKeyPress(program, 'T');
    // The trigger was on Rising, so it takes two presses, through Falling, to reach Free.
    MeasureKeyPress(program, 'T');
    MeasureKeyPress(program, 'M');
    EXPECT_EQ(render(), plain);
}

}  // namespace
