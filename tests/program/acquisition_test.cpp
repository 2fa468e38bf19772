#include "program/scope/acquisition.h"

#include <algorithm>
#include <numeric>
#include <ostream>

#include "audio/virtual/virtual_sound_system.h"
#include "drawing/memory_surface.h"
#include "program/program_fixture.h"

namespace {

// A capture signal whose sample k (counted from the ring's Start) is k mod 30000,
// so the order and continuity of what the scope read can be checked exactly.
VirtualSignal Ramp() {
    VirtualSignal signal;
    signal.kind = VirtualSignal::Kind::WavFile;
    signal.wavSamples.resize(30000);
    std::iota(signal.wavSamples.begin(), signal.wavSamples.end(), std::int16_t{0});
    return signal;
}

class AcquisitionTest : public ProgramFixture {
  protected:
    void SetUp() override {
        sound.SetSignal(Ramp());
        Start();
        program.Form.PaintBox1.Surface = &surface;
    }

    std::vector<std::int16_t> Shown() const {
        const std::int16_t* s = program.ScopeBuffer.Samples();
        return {s, s + program.SampleCount};
    }

    // True when the first `count` samples held (all when -1) go up by one from `first`.
    bool Consecutive(std::int16_t first, int count = -1) const {
        const std::vector<std::int16_t> shown = Shown();
        const std::size_t n = count < 0 ? shown.size() : static_cast<std::size_t>(count);
        if (n > shown.size()) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (shown[i] != static_cast<std::int16_t>(first + static_cast<int>(i))) return false;
        }
        return true;
    }

    MemorySurface surface{626, 396};
};

TEST_F(AcquisitionTest, FirstTickOnlyTakesTheTimeSecondDraws) {
    Tick(20);
    EXPECT_EQ(surface.ShowCount(), 0);
    EXPECT_EQ(program.SampleCount, 0);
    EXPECT_NE(program.LastTick, 0u);
    Tick(20);
    EXPECT_EQ(surface.ShowCount(), 1);
    // The ring started at the first resize: 40 ms of sound at 22050 Hz.
    EXPECT_EQ(program.SampleCount, 882);
    EXPECT_TRUE(Consecutive(0));
}

TEST_F(AcquisitionTest, WrappedCursorAppendsTheEndOfTheRingThenItsStart) {
    Tick(20);
    // The ring holds 2867 samples; after 120 ms (2646 samples) the cursor is near its end.
    Tick(100);
    ASSERT_EQ(program.CaptureReadPos, 2646 * 2);
    Tick(20);  // 441 more: 221 to the end of the ring, then 220 from its start
    EXPECT_EQ(program.CaptureReadPos, 220 * 2);
    // 3087 samples read in order; the newest screenful (2815) stays.
    EXPECT_EQ(program.SampleCount, 2815);
    EXPECT_TRUE(Consecutive(3087 - 2815));
}

TEST_F(AcquisitionTest, KeepsOnlyTheNewestScreenful) {
    Tick(20);
    for (int i = 0; i < 10; ++i) Tick(20);  // 220 ms since the start = 4851 samples
    EXPECT_EQ(program.ScreenSamples, 2815);
    EXPECT_EQ(program.SampleCount, 2815);
    EXPECT_TRUE(Consecutive(4851 - 2815));
}

// A change of the time base that opens a new ring while the scope runs.
struct RingChange {
    const char* Name;
    void (*Make)(Program&);
    bool KeepsHeldSamples;
};

void PrintTo(const RingChange& change, std::ostream* os) {
    *os << change.Name;
}

class NewRingTest : public AcquisitionTest, public testing::WithParamInterface<RingChange> {};

// Every change that opens a new ring reads it from its start, never from where the
// old ring was left: the new ring's unwritten rest would show as a flat line.
TEST_P(NewRingTest, IsReadFromItsStart) {
    Tick(20);
    Tick(100);
    ASSERT_EQ(program.CaptureReadPos, 2646 * 2);
    const std::vector<std::int16_t> held = Shown();
    GetParam().Make(program);
    EXPECT_EQ(program.CaptureReadPos, 0);
    Tick(10);
    const std::vector<std::int16_t> shown = Shown();
    const auto fresh = static_cast<std::size_t>(program.SampleRate / 100);
    ASSERT_GE(shown.size(), fresh);
    // The new ring's first 10 ms came last, in order.
    for (std::size_t i = 0; i < fresh; ++i) {
        ASSERT_EQ(shown[shown.size() - fresh + i], static_cast<std::int16_t>(i)) << i;
    }
    const auto before = static_cast<std::ptrdiff_t>(shown.size() - fresh);
    if (GetParam().KeepsHeldSamples) {
        // What came before them is the newest of the samples held.
        ASSERT_GE(static_cast<std::ptrdiff_t>(held.size()), before);
        EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + before, held.end() - before));
    } else {
        EXPECT_EQ(before, 0) << "samples of the old rate are not drawn at the new one";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NewRingTest,
    testing::Values(
        // A ring of Round(22050 x 0.026) = 573 samples, shorter than the 2646 read.
        RingChange{"FewerSamplesPerPixel", [](Program& p) { p.Form.TrackBar2.SetPosition(1); },
                   true},
        RingChange{"MoreFramesPerSecond", [](Program& p) { p.Form.TrackBar1.SetPosition(80); },
                   true},
        // 48000 Hz: a longer ring, its unwritten part beyond the old read position.
        RingChange{"AnotherRate", [](Program& p) { p.Form.TrackBar3.SetPosition(12); }, false}),
    testing::PrintToStringParamName());

TEST_F(AcquisitionTest, StopThenStartContinuesFromTheSamplesHeld) {
    Tick(20);
    Tick(20);
    const std::vector<std::int16_t> before = Shown();
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
    Tick(20);  // a stopped scope redraws its frozen samples
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(surface.ShowCount(), 2);
    program.RecordedBytes = 1000;
    program.RecordedSeconds = 1.0;
    program.Form.StartOscBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_EQ(program.RecordedBytes, 0u);
    EXPECT_EQ(program.RecordedSeconds, 0.0);
    EXPECT_FALSE(program.RecordedData);
    EXPECT_EQ(Shown(), before);  // not cleared
    Tick(20);
    // The new ring restarted the signal; its first 441 samples came last.
    const std::vector<std::int16_t> after = Shown();
    ASSERT_GE(after.size(), 441u);
    for (int i = 0; i < 441; ++i)
        EXPECT_EQ(after[after.size() - 441 + static_cast<std::size_t>(i)], i);
    // Before them, the samples held: no stretch of the new ring not yet written.
    const auto held = static_cast<std::ptrdiff_t>(after.size() - 441);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + held, before.end() - held));
}

TEST_F(AcquisitionTest, RecordingTickStopsOnlyAfter588Seconds) {
    Tick(20);
    program.Mode = OperatingMode::Recording;
    program.RecordStartTick = clock.GetTickCount();
    program.Form.ShowBtn.SetEnabled(true);
    Tick(588'000);
    EXPECT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(program.Form.ProgressBar1.Max(),
              static_cast<int>(program.Audio.CaptureBufferDesc.dwBufferBytes));
    EXPECT_FALSE(program.Form.ShowBtn.Enabled());
    Tick(1);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
}

TEST_F(AcquisitionTest, RecordingTickSurvivesTheTickCountWrapping) {
    // Started just before the tick count passes 2^32, which it does meanwhile.
    const struct {
        std::uint32_t after;
        OperatingMode mode;
    } rows[] = {{1000, OperatingMode::Recording}, {588'001, OperatingMode::IdleWithRecording}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.after);
        clock.Set(0xFFFFFF00u);
        Tick(20);
        program.Mode = OperatingMode::Recording;
        program.RecordStartTick = clock.GetTickCount();
        Tick(row.after);
        EXPECT_EQ(program.Mode, row.mode);
    }
}

TEST_F(AcquisitionTest, PlayingTickEndsAtTheEndOfTheRecordingEvenWhileTheBufferPlays) {
    Tick(20);
    // A 1-second buffer of which only the first half is the recording.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    program.Audio.PlaybackFormat = format;
    DSBUFFERDESC desc{DSBufferDescSize, DSBCAPS_STATIC, 44100, 0, &format, {}};
    ASSERT_EQ(
        program.Audio.SoundDevice->CreateSoundBuffer(&desc, program.Audio.PlayBuffer, nullptr),
        DS_OK);
    program.Audio.PlaybackBufferDesc = desc;
    ASSERT_EQ(program.Audio.PlayBuffer->Play(0, 0, 0), DS_OK);
    program.RecordedSeconds = 0.5;
    program.RecordedBytes = 22050;
    program.Mode = OperatingMode::Playing;
    Tick(400);
    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    EXPECT_EQ(program.Form.ProgressBar1.Max(), 44100);
    EXPECT_EQ(program.Form.ProgressBar1.Position(), 8820 * 2);
    Tick(100);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.Form.PlaySoundBtn.Caption(), "Stop");  // the buffer itself still plays
    Tick(100);
    EXPECT_EQ(program.Form.PlaySoundBtn.Caption(), "Stop");
    Tick(500);
    EXPECT_EQ(program.Form.PlaySoundBtn.Caption(), "Play:22050") << "the buffer has ended";
}

TEST_F(AcquisitionTest, PlayingTickWithoutABufferEndsAtOnce) {
    Tick(20);
    program.Mode = OperatingMode::Playing;
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
}

class ShownPageTest : public AcquisitionTest {
  protected:
    // A recording of `samples` samples (value = index) held in memory.
    void LoadIntoMemory(int samples) {
        program.ShowData = SampleBlock::Zeroed(static_cast<std::size_t>(samples) * 2);
        std::span<std::int16_t> memory = program.ShowData.Samples();
        std::iota(memory.begin(), memory.end(), std::int16_t{0});
        program.RecordingCopyBytes = samples * 2;
        program.ShowFromMemory = true;
        program.Form.ScrollBar1.SetRange(0, samples * 2);
    }
};

TEST_F(ShownPageTest, PagesFromMemoryNearAndPastTheEnd) {
    LoadIntoMemory(10000);
    HRESULT result = DS_OK;
    program.Form.ScrollBar1.SetPosition(1001);  // odd: rounded down to a whole sample
    ReadShownPage(program, result);
    EXPECT_EQ(program.ShowOffset, 1000);
    EXPECT_EQ(program.SampleCount, 2815 - 1);  // one byte short of the page
    EXPECT_TRUE(Consecutive(500));

    program.Form.ScrollBar1.SetPosition((10000 - 100) * 2);  // 100 samples before the end
    ReadShownPage(program, result);
    EXPECT_EQ(program.SampleCount, 100);
    EXPECT_TRUE(Consecutive(9900));
    EXPECT_EQ(program.ScopeBuffer.Samples()[100], 0);  // the rest of the page is cleared

    program.Form.ScrollBar1.SetPosition(20000);
    ReadShownPage(program, result);
    EXPECT_EQ(program.SampleCount, 0);
}

TEST_F(ShownPageTest, PagesFromTheCaptureBufferShowOnlyTheFirstRegion) {
    Tick(20);
    Tick(100);  // 2646 samples in the 2867-sample ring
    program.Form.ScrollBar1.SetRange(0, 2867 * 2);
    program.Form.ScrollBar1.SetPosition(1000 * 2);
    HRESULT result = DS_OK;
    ReadShownPage(program, result);
    EXPECT_EQ(result, DS_OK);
    EXPECT_EQ(program.SampleCount, 2867 - 1000);  // the page runs past the ring's end
    EXPECT_TRUE(Consecutive(1000, 2646 - 1000));
}

}  // namespace

namespace {

// One row: the scope's time base and how the device hands its frames over.
struct DeliveryCase {
    int samplesPerPixel;
    int framesPerSecond;
    std::uint32_t burstMicroseconds;
    std::uint32_t jitterMicroseconds;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << c.samplesPerPixel << "spp_" << c.framesPerSecond << "fps_burst" << c.burstMicroseconds
        << "us_jitter" << c.jitterMicroseconds << "us";
}

class CaptureDeliveryTest : public AcquisitionTest,
                            public testing::WithParamInterface<DeliveryCase> {};

// Whatever the time base and however the device bunches its frames, every tick
// appends exactly the ramp's next samples: none lost, none repeated, none out of
// order, and the reader stays close behind the device.
TEST_P(CaptureDeliveryTest, EverySampleIsReadInOrder) {
    const DeliveryCase& row = GetParam();
    Tick(20);  // the program's first tick only takes the time
    sound.SetCaptureBursts(row.burstMicroseconds, row.jitterMicroseconds);
    program.Form.TrackBar1.SetPosition(row.framesPerSecond);
    program.Form.TrackBar2.SetPosition(row.samplesPerPixel);
    program.Form.StartOscBtn.Click();  // stop, then start a fresh ring with the bursts
    program.Form.StartOscBtn.Click();
    program.SampleCount = 0;
    ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    ASSERT_EQ(program.SamplesPerPixel, row.samplesPerPixel);
    const std::uint32_t interval = static_cast<std::uint32_t>(program.Form.Timer1.Interval());
    const auto ring = static_cast<std::int64_t>(program.Audio.CaptureBufferDesc.dwBufferBytes);

    std::int64_t read = 0;  // samples appended so far; the next is ramp value read mod 30000
    const int ticks = 3000 / static_cast<int>(interval);
    for (int tick = 1; tick <= ticks; ++tick) {
        const std::int64_t before = program.CaptureReadPos;
        Tick(interval);
        const std::int64_t fresh = ((program.CaptureReadPos - before) % ring + ring) % ring / 2;
        const std::int64_t held = std::min<std::int64_t>(fresh, program.SampleCount);
        const std::int16_t* samples = program.ScopeBuffer.Samples() + program.SampleCount - held;
        for (std::int64_t i = 0; i < held; ++i) {
            const auto expected = static_cast<std::int16_t>((read + fresh - held + i) % 30000);
            ASSERT_EQ(samples[i], expected)
                << "tick " << tick << ", sample " << i << " of " << fresh << " read";
        }
        read += fresh;
    }
    // Taken by the device: one frame every 1/22050 s since the start.
    const std::int64_t taken = std::int64_t{ticks} * interval * 22050 / 1000;
    const std::int64_t lag = taken - read;
    EXPECT_GE(lag, 0);
    EXPECT_LE(lag, ring / 2 + 2 * std::int64_t{row.burstMicroseconds + row.jitterMicroseconds} *
                                  22050 / 1'000'000)
        << read << " of " << taken << " samples read";
}

// The smallest rings (one sample per pixel, up to 100 frames per second) with an
// audio server's 10 ms deliveries, some of which come late and two at once; steady
// 20 ms deliveries; longer rings; small deliveries; frames one by one.
INSTANTIATE_TEST_SUITE_P(
    TimeBasesAndBursts, CaptureDeliveryTest,
    testing::Values(DeliveryCase{1, 100, 10000, 20000}, DeliveryCase{1, 50, 10000, 20000},
                    DeliveryCase{1, 100, 20000, 0}, DeliveryCase{1, 20, 10000, 20000},
                    DeliveryCase{2, 100, 10000, 20000}, DeliveryCase{5, 50, 10000, 20000},
                    DeliveryCase{10, 20, 20000, 40000}, DeliveryCase{1, 100, 2000, 4000},
                    DeliveryCase{1, 100, 0, 0}),
    testing::PrintToStringParamName());

}  // namespace
