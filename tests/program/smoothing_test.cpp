// Fourier smoothing of the recording by the key A in the idle modes: the smoothed copy
// is what the engine gives, it is played whole on the virtual output while Mode stays
// as it was, and a recording that is empty, missing or has no room for its copy
// changes nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "program/fourier/key_commands.h"
#include "program/recorder_fixture.h"

namespace {

// Content on both sides of the cut at harmonic 318 of a 1000-sample block.
std::vector<std::int16_t> Recording(int count) {
    // Harmonic 3 lies below the cut and 450 above it, so smoothing has something to keep and
    // something to remove. The peaks add up to at most 13000, which fits 16 bits.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = 2 * std::numbers::pi * k / 1000;
        samples[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(
            std::lrint(9000 * std::sin(3 * t) + 4000 * std::cos(450 * t)));
    }
    return samples;
}

// The expected result comes from a separate engine with separate input and output. These tests
// therefore check what the program feeds to the engine and plays, not the filter's arithmetic: an
// error in the engine would show on both sides.
std::vector<std::int16_t> SmoothedByTheEngine(const std::vector<std::int16_t>& samples) {
    CscEngine engine;
    std::vector<std::int16_t> smoothed(samples.size());
    engine.SmoothSamples(samples.data(), smoothed.data(), static_cast<int>(samples.size()));
    return smoothed;
}

// The bytes are copied, not cast, so their alignment does not matter. An odd last byte would be
// dropped.
std::vector<std::int16_t> WordsOf(const PlayedSound& played) {
    std::vector<std::int16_t> words(played.data.size() / 2);
    std::memcpy(words.data(), played.data.data(), words.size() * 2);
    return words;
}

class SmoothingTest : public RecorderFixture {
  protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        program.Form.ShowBusyCursor = [this](bool busy) {
            cursor.push_back(busy);
            // The cursor goes up before the work and down after the playback starts.
            if (!busy) playedWhenCursorWentBack = sound.Played().size();
        };
    }

    std::vector<bool> cursor;
    // Number of sounds played when the cursor last went back. It stays 0 if the cursor went back
    // before the playback started, or never did.
    std::size_t playedWhenCursorWentBack = 0;
};

class SmoothingKeyTest : public SmoothingTest, public testing::WithParamInterface<char> {};

TEST_P(SmoothingKeyTest, PlaysTheEnginesSmoothingOfTheWholeRecording) {
    // 2500 samples are two blocks of 1000 and a rest of 500, so the incomplete last block is
    // covered too.
    const std::vector<std::int16_t> samples = Recording(2500);
    LoadSamples(samples, 22050);
    // Taken before the key, so that smoothing the recording in place would be noticed below.
    const std::vector<std::int16_t> recorded = SamplesOf(program.RecordedData);

    FormKeyPress(program, GetParam());

    ASSERT_EQ(sound.Played().size(), 1u);
    const PlayedSound& played = sound.Played().back();
    EXPECT_EQ(played.source, PlayedSound::Source::SecondaryBuffer);
    EXPECT_EQ(played.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(WordsOf(played), SmoothedByTheEngine(samples));
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(SamplesOf(program.RecordedData), recorded);  // the recording is kept
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(playedWhenCursorWentBack, 1u);
    // Starting from 0 makes the playing check fail if GetStatus leaves the status unset.
    DWORD status = 0;
    program.Audio.PlayBuffer->GetStatus(&status);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_EQ(program.OverlayTrace, nullptr);  // smoothing shows no view
}

INSTANTIATE_TEST_SUITE_P(EitherCase, SmoothingKeyTest, testing::Values('A', 'a'),
                         [](const testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'A' ? "Upper" : "Lower");
                         });

TEST_F(SmoothingTest, ModeZeroWithARecordingSmoothsAndStaysZero) {
    LoadSamples(Recording(1200), 22050);
    // Set after the load, so that the recording is there while Mode is Idle. The key has to work
    // in this mode too and must not move it to IdleWithRecording.
    program.Mode = OperatingMode::Idle;
    FormKeyPress(program, 'a');
    ASSERT_EQ(sound.Played().size(), 1u);
    EXPECT_EQ(WordsOf(sound.Played().back()), SmoothedByTheEngine(Recording(1200)));
    EXPECT_EQ(program.Mode, OperatingMode::Idle);
}

TEST_F(SmoothingTest, RecordingLongerThanWorkBufferIsSmoothedWhole) {
    const std::vector<std::int16_t> samples = Recording(2500);
    LoadSamples(samples, 22050);
    // The 2500 samples need 5000 bytes, so the key has to enlarge this buffer first. Smoothing
    // only what fits would play too short a sound.
    program.WorkBuffer.Allocate(1000);
    FormKeyPress(program, 'A');
    ASSERT_EQ(sound.Played().size(), 1u);
    EXPECT_EQ(WordsOf(sound.Played().back()), SmoothedByTheEngine(samples));
    EXPECT_GE(program.WorkBuffer.ByteSize(), 5000u);
}

TEST_F(SmoothingTest, RecordedSamplesAndTheirCopyInOneBlock) {
    // A real recording: the recording and its working copy share one block.
    Record(300);
    // This click stops the capture. 300 ms at 22050 Hz are about 6615 samples, hence the lower
    // bound of 6000 below.
    program.Form.RecordBtn.Click();
    ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    const std::vector<std::int16_t> recorded = SamplesOf(program.RecordedData);
    ASSERT_GT(recorded.size(), 6000u);
    FormKeyPress(program, 'a');
    ASSERT_EQ(sound.Played().size(), 1u);
    EXPECT_EQ(WordsOf(sound.Played().back()), SmoothedByTheEngine(recorded));
    // With one block behind both handles, smoothing written into the working copy would change the
    // recording as well.
    EXPECT_EQ(SamplesOf(program.RecordedData), recorded);
}

// Prepare runs after a normal load of 2500 samples and spoils one condition, so the refusal can be
// traced to it.
struct NothingCase {
    const char* Name;
    std::function<void(Program&)> Prepare;
};

void PrintTo(const NothingCase& c, std::ostream* os) {
    *os << c.Name;
}

class SmoothingRefusedTest : public SmoothingTest,
                             public testing::WithParamInterface<NothingCase> {};

TEST_P(SmoothingRefusedTest, NothingHappens) {
    LoadSamples(Recording(2500), 22050);
    GetParam().Prepare(program);
    // Read after Prepare, because some cases replace the work buffer or change Mode themselves.
    const std::size_t workBytes = program.WorkBuffer.ByteSize();
    const std::uint8_t* workData = program.WorkBuffer.Bytes();
    const OperatingMode mode = program.Mode;

    FormKeyPress(program, 'a');

    EXPECT_TRUE(sound.Played().empty());
    EXPECT_EQ(program.Mode, mode);
    EXPECT_EQ(program.WorkBuffer.ByteSize(), workBytes);
    // The same address as well as the same size: the old buffer must not be released before its
    // replacement has been obtained.
    EXPECT_EQ(program.WorkBuffer.Bytes(), workData);
    // Equal counts accept both a refusal before the cursor is shown and one that shows it and
    // takes it down again.
    EXPECT_EQ(std::count(cursor.begin(), cursor.end(), true),
              std::count(cursor.begin(), cursor.end(), false));  // never left busy
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothingRefusedTest,
    testing::Values(NothingCase{"EmptyRecording",
                                [](Program& p) {
                                    p.RecordedData = SampleBlock::Zeroed(0);
                                    p.RecordedBytes = 0;
                                }},
                    NothingCase{"OddSingleByte", [](Program& p) { p.RecordedBytes = 1; }},
                    NothingCase{"NoRecording", [](Program& p) { p.RecordedData.Reset(); }},
                    NothingCase{"NoRoomForTheCopy",
                                [](Program& p) {
                                    // The buffer is made too small first, since otherwise the
                                    // allocator below might not be asked. That allocator returns
                                    // empty memory, as when none can be had.
                                    p.WorkBuffer.Allocate(1000);
                                    p.AllocateSmoothRoom = [](std::size_t) {
                                        return SampleMemory{};
                                    };
                                }},
                    NothingCase{"ViewModeWithARecording",
                                [](Program& p) { p.Mode = OperatingMode::ShowingRecording; }}),
    [](const testing::TestParamInfo<NothingCase>& info) { return info.param.Name; });

}  // namespace
