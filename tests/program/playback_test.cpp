// Playback of a recording through the play button and the timer, PlaySamples with
// sources of every size, and Play Middle through the waveform output, on the
// virtual devices, whose outputs keep what they played.
#include "program/playback/playback.h"

#include <algorithm>
#include <cstring>

#include "program/recorder_fixture.h"

namespace {

// Starts from the running scope that RecorderFixture sets up. Recorded takes it on to a stopped
// recording, and LastPlayed reads what the virtual devices received.
class PlaybackTest : public RecorderFixture {
  protected:
    // A recording of `milliseconds` of the ramp, stopped: Mode 7.
    void Recorded(std::uint32_t milliseconds) {
        // The sound runs at 22050 samples a second, so 1000 ms give 44100 bytes and 100 ms give
        // 4410. A failed ASSERT in a helper ends the helper, not the test that called it.
        Record(milliseconds);
        program.Form.RecordBtn.Click();
        ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    }
    // The reference points into the sound system's list, so fetch it again after starting another
    // playback. EXPECT is used because ASSERT cannot return from a function with a result.
    const PlayedSound& LastPlayed() {
        const std::vector<PlayedSound>& played = sound.Played();
        EXPECT_FALSE(played.empty());
        return played.back();
    }
};

TEST_F(PlaybackTest, PlayPlaysTheWholeRecordingAndTheTimerEndsMode3) {
    Recorded(1000);
    program.Form.PlaySoundBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    const FormControls& f = program.Form;
    EXPECT_EQ(f.PlaySoundBtn.Caption(), "Stop Play");
    EXPECT_TRUE(f.PlaySoundBtn.Enabled());
    EXPECT_FALSE(f.StartOscBtn.Enabled());
    EXPECT_FALSE(f.RecordBtn.Enabled());
    EXPECT_FALSE(f.ScrollBar1.Visible());
    const PlayedSound& played = LastPlayed();
    // The play button goes through a DirectSound buffer, while Play Middle uses the waveform
    // output.
    EXPECT_EQ(played.source, PlayedSound::Source::SecondaryBuffer);
    EXPECT_EQ(played.format.nSamplesPerSec, 22050u);
    ASSERT_EQ(played.data.size(), 44'100u);
    EXPECT_EQ(0, std::memcmp(played.data.data(), program.RecordedData.Data(), 44'100));

    // 25 ticks of 20 ms play half of the one-second recording, 22050 of 44100 bytes. The next 500
    // ms reach its end, and it is a timer tick that changes the mode back.
    Ticks(500);
    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    EXPECT_EQ(f.ProgressBar1.Max(), 44'100);
    EXPECT_EQ(f.ProgressBar1.Position(), 22'050);
    Ticks(500);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(f.PlaySoundBtn.Caption(), "Play:44100");
    EXPECT_TRUE(f.StartOscBtn.Enabled());
}

TEST_F(PlaybackTest, StopPlayStopsAtOnceAndShowsTheByteCount) {
    Recorded(1000);
    program.Form.PlaySoundBtn.Click();
    Ticks(200);
    program.Form.PlaySoundBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.Form.PlaySoundBtn.Caption(), "Play:44100");
    // Time goes on after the stop, so a buffer that was still running would pass the 8820 bytes of
    // the first 200 ms.
    Ticks(200);
    EXPECT_EQ(LastPlayed().bytesPlayed, 8'820u);  // stopped where it was
}

TEST_F(PlaybackTest, StopPlayAfterTheEndLeavesTheEndToTheTimer) {
    Recorded(1000);
    program.Form.PlaySoundBtn.Click();
    // This moves the sound but neither the clock nor the timer, so the one-second buffer has ended
    // while the mode is still Playing. The click then finds nothing to stop and leaves the mode
    // for the next tick to change.
    sound.AdvanceMilliseconds(1500);  // ended between two ticks
    program.Form.PlaySoundBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
}

// When Plays is false, the mode must also stay what it was.
struct PlayFromCase {
    OperatingMode Mode;
    bool Plays;
};

// PrintToStringParamName builds the test names from this text, so it must be unique for each row
// and hold only letters, digits and underscores.
void PrintTo(const PlayFromCase& c, std::ostream* os) {
    *os << "Mode" << ModeNumber(c.Mode);
}

class PlayFromModeTest : public PlaybackTest, public testing::WithParamInterface<PlayFromCase> {};

// The recording plays from the running scope (stopping it first), the recorded
// view, the idle and the stopped scope; in other modes nothing happens.
TEST_P(PlayFromModeTest, PlaysFromScopeViewAndIdleOnly) {
    Recorded(100);
    const std::size_t playedBefore = sound.Played().size();
    // The mode is written without UpdateControlPanel, so the button keeps the enabled state it had
    // after the recording and the click handler has to decide by the mode.
    program.Mode = GetParam().Mode;
    program.Form.PlaySoundBtn.Click();
    EXPECT_EQ(program.Mode, GetParam().Plays ? OperatingMode::Playing : GetParam().Mode);
    EXPECT_EQ(sound.Played().size(), playedBefore + (GetParam().Plays ? 1 : 0));
    EXPECT_FALSE(program.Form.ScrollBar1.Visible());
}

// Playing has no row because the same button stops playback there, as the StopPlay tests above
// check.
INSTANTIATE_TEST_SUITE_P(Modes, PlayFromModeTest,
                         testing::Values(PlayFromCase{OperatingMode::ScopeRunning, true},
                                         PlayFromCase{OperatingMode::ShowingRecording, true},
                                         PlayFromCase{OperatingMode::IdleWithRecording, true},
                                         PlayFromCase{OperatingMode::ScopeStopped, true},
                                         PlayFromCase{OperatingMode::Idle, false},
                                         PlayFromCase{OperatingMode::DriverReport, false},
                                         PlayFromCase{OperatingMode::AboutBox, false}),
                         testing::PrintToStringParamName());

TEST_F(PlaybackTest, PlayWithoutARecordingDoesNothing) {
    program.Form.PlaySoundBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_TRUE(sound.Played().empty());
}

// Every playback stops the one still playing and keeps it in BufferList[0] until
// the next; the one before that is released.
TEST_F(PlaybackTest, EachPlaybackStopsTheRunningOneAndReleasesTheOneBefore) {
    // One second is long enough for the first buffer to be still playing when the second starts
    // 100 ms later.
    Recorded(1000);
    // PlaySamples starts the buffer only in this mode; in others it fills it and returns.
    program.Mode = OperatingMode::Playing;
    PlaySamples(program, program.RecordedData.Bytes());
    // This extra reference keeps the first buffer alive for inspection after the program has let
    // go of it.
    SoundRef<IDirectSoundBuffer> first = program.Audio.PlayBuffer;
    Ticks(100);
    PlaySamples(program, program.RecordedData.Bytes());
    EXPECT_EQ(program.Audio.BufferList[0].buffer, first);
    DWORD status = 0;
    first->GetStatus(&status);
    // A status of 0 means that the buffer is no longer playing.
    EXPECT_EQ(status, 0u);
    const auto freed = [this] {
        const auto& names = sound.FreedObjects();
        return std::count(names.begin(), names.end(), "SecondaryBuffer");
    };
    const SoundRef<IDirectSoundBuffer> second = program.Audio.PlayBuffer;
    // The third playback moves the second buffer into slot 0, which drops the program's last
    // reference to the first.
    PlaySamples(program, program.RecordedData.Bytes());
    EXPECT_EQ(program.Audio.BufferList[0].buffer, second);
    // Only this test still holds the first buffer: letting go of it frees it.
    const auto freedBefore = freed();
    first.reset();
    EXPECT_EQ(freed(), freedBefore + 1);
}

// The sizes vary independently, so that each limit on the number of frames can be the smallest in
// some row.
struct SourceCase {
    const char* Name;
    std::uint32_t SourceBytes;    // size of the block PlaySamples is given
    std::uint32_t RecordedBytes;  // RecordedBytes
    double RecordedSeconds;
    DWORD BufferBytes;  // PlaybackBufferDesc.dwBufferBytes
    WORD Channels;
    // Whatever the buffer holds beyond these frames must be zero.
    std::uint32_t Frames;  // frames expected from the source
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlaySamplesTest : public PlaybackTest, public testing::WithParamInterface<SourceCase> {};

// The buffer gets min(Round(rate x seconds), RecordedBytes / 2, source / 2) frames,
// never more than it holds, and silence after them.
TEST_P(PlaySamplesTest, PlaysWhatTheSourceHoldsAndSilenceAfter) {
    const SourceCase& c = GetParam();
    const SampleBlock source = SampleBlock::Zeroed(c.SourceBytes);
    // Values start at 1 and reach at most 22050, which fits 16 bits, so no source sample can be
    // mistaken for silence.
    for (std::size_t i = 0; i < source.Samples().size(); ++i)
        source.Samples()[i] = static_cast<std::int16_t>(i + 1);
    program.RecordedBytes = c.RecordedBytes;
    program.RecordedSeconds = c.RecordedSeconds;
    AudioDevices& audio = program.Audio;
    // A frame takes 2 bytes in mono and 4 in stereo, and the bytes per second follow from that:
    // 44100 or 88200.
    audio.PlaybackFormat = WAVEFORMATEX{
        WAVE_FORMAT_PCM, c.Channels, 22050, 22050u * 2 * c.Channels, WORD(2 * c.Channels), 16, 0};
    // The description points at the program's own PlaybackFormat, so the format must stay in place
    // while the description is in use.
    audio.PlaybackBufferDesc =
        DSBUFFERDESC{DSBufferDescSize, DSBCAPS_STATIC, c.BufferBytes, 0, &audio.PlaybackFormat, {}};
    program.Mode = OperatingMode::Playing;

    ASSERT_EQ(PlaySamples(program, source.Bytes()), DS_OK);
    const PlayedSound& played = LastPlayed();
    ASSERT_EQ(played.data.size(), c.BufferBytes);
    std::vector<std::int16_t> words(c.BufferBytes / 2);
    std::memcpy(words.data(), played.data.data(), words.size() * 2);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // In stereo, words 6 and 7 both belong to frame 3 and both expect 3 x 2 + 1 = 7, the first
        // sample of that source frame.
        const std::size_t frame = i / c.Channels;
        // The first sample of each source frame, on every side of the output frame.
        const auto expected =
            frame < c.Frames ? static_cast<std::int16_t>(frame * c.Channels + 1) : std::int16_t{0};
        ASSERT_EQ(words[i], expected) << "at word " << i;
    }
}

// OddSource drops its last byte: 1001 / 2 = 500 frames. The 3001 recorded bytes give 1500, and
// half a second gives Round(22050 x 0.5) = 11025. For StereoOutput the data would allow 4000
// frames, but 8000 bytes at 4 per frame hold 2000.
INSTANTIATE_TEST_SUITE_P(
    Sources, PlaySamplesTest,
    testing::Values(SourceCase{"WholeRecording", 44100, 44100, 1.0, 44100, 1, 22050},
                    SourceCase{"SourceShorterThanTheRecording", 1000, 44100, 1.0, 44100, 1, 500},
                    SourceCase{"OddSource", 1001, 44100, 1.0, 44100, 1, 500},
                    SourceCase{"RecordedBytesShorterThanItsSeconds", 44100, 3001, 1.0, 44100, 1,
                               1500},
                    SourceCase{"SecondsShorterThanTheBytes", 44100, 44100, 0.5, 44100, 1, 11025},
                    SourceCase{"BufferShorterThanTheData", 44100, 44100, 1.0, 2000, 1, 1000},
                    SourceCase{"EmptySource", 0, 44100, 1.0, 44100, 1, 0},
                    SourceCase{"StereoOutput", 8000, 8000, 1.0, 8000, 2, 2000}),
    testing::PrintToStringParamName());

// An output device whose new buffers hold whatever the memory held before.
class UncleanBuffer final : public IDirectSoundBuffer {
  public:
    // The fill is not zero, so a byte that PlaySamples leaves unwritten shows up in the test.
    explicit UncleanBuffer(DWORD bytes) : memory(bytes, 0xAA) {}
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_UNSUPPORTED; }
    // Ignores the requested range and hands out the whole memory as one region. The second region
    // is null with length 0, as when a lock does not wrap around the buffer's end.
    HRESULT Lock(DWORD, DWORD, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                 DWORD) override {
        *audio1 = memory.data();
        *bytes1 = static_cast<DWORD>(memory.size());
        *audio2 = nullptr;
        *bytes2 = 0;
        return DS_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT GetStatus(DWORD* status) override {
        *status = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DS_OK; }
    // Public so that the test can read the bytes after PlaySamples has unlocked the buffer.
    std::vector<std::uint8_t> memory;
};

class UncleanDevice final : public IDirectSound8 {
  public:
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    // Takes the size from the description and ignores the format.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundRef<IDirectSoundBuffer>& buffer,
                              void*) override {
        buffer = SoundRef<IDirectSoundBuffer>(new UncleanBuffer(desc->dwBufferBytes));
        return DS_OK;
    }
    HRESULT GetCaps(DSCAPS*) override { return DSERR_UNSUPPORTED; }
};

// A buffer longer than the data (a load with an odd byte count, or a SetFormat that
// failed and left an older description) plays silence after the data, whatever
// memory the device gave it.
TEST_F(PlaybackTest, NewBufferIsSilenceAfterTheDataWhateverItHeld) {
    Recorded(100);
    program.Audio.SoundDevice = SoundRef<IDirectSound8>(new UncleanDevice);
    // The recording has 4410 bytes, so the last 1590 of these 6000 have no data and must be
    // overwritten with zeros.
    program.Audio.PlaybackBufferDesc.dwBufferBytes = 6000;
    program.Mode = OperatingMode::Playing;
    ASSERT_EQ(PlaySamples(program, program.RecordedData.Bytes()), DS_OK);
    // The cast holds because the device put in above creates nothing but UncleanBuffer.
    const auto& memory = static_cast<UncleanBuffer*>(program.Audio.PlayBuffer.get())->memory;
    EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 4410, program.RecordedData.Data()));
    EXPECT_TRUE(std::all_of(memory.begin() + 4410, memory.end(), [](auto b) { return b == 0; }));
}

TEST_F(PlaybackTest, PlaySamplesOutsideMode3FillsTheBufferWithoutPlaying) {
    Recorded(100);
    const std::size_t playedBefore = sound.Played().size();
    // Recorded left the program in IdleWithRecording, so the call succeeds and leaves a filled
    // buffer, but no new sound starts.
    EXPECT_EQ(PlaySamples(program, program.RecordedData.Bytes()), DS_OK);
    EXPECT_TRUE(program.Audio.PlayBuffer);
    EXPECT_EQ(sound.Played().size(), playedBefore);
}

TEST_F(PlaybackTest, FailedBufferCreationPlaysNothingAndTheTimerEndsMode3) {
    Recorded(100);
    sound.FailOperation(VirtualOp::CreateSecondaryBuffer, DSERR_OUTOFMEMORY, 1);
    program.Form.PlaySoundBtn.Click();
    // A failed creation does not undo the mode change. With no buffer to wait for, the next tick
    // returns the program to idle.
    EXPECT_EQ(program.Mode, OperatingMode::Playing);
    EXPECT_FALSE(program.Audio.PlayBuffer);
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
}

struct MiddleCase {
    const char* Name;
    // Marks count samples, not bytes, and the end is exclusive: 0 to 2205 covers the whole
    // 4410-byte recording.
    std::int32_t MarkBegin;
    std::int32_t MarkEnd;
    std::uint32_t RecordedBytes;  // 0: as recorded
    std::int32_t CopyBytes;       // RecordingCopyBytes; 0: as recorded
    bool ScopeRestarted;          // the scope was started again, which forgets the recording
    bool Plays;
};

void PrintTo(const MiddleCase& c, std::ostream* os) {
    *os << c.Name;
}

class PlayMiddleTest : public PlaybackTest, public testing::WithParamInterface<MiddleCase> {};

// Over a recording of 2205 samples (4410 bytes).
TEST_P(PlayMiddleTest, PlaysTheMarkedSpanOfTheCopyOnlyWhenItLiesInside) {
    const MiddleCase& c = GetParam();
    Recorded(100);
    // The overrides shrink the recorded sizes and leave the sample data as it is, so a refusal
    // must come from comparing the marks with those sizes.
    if (c.RecordedBytes != 0) program.RecordedBytes = c.RecordedBytes;
    if (c.CopyBytes != 0) program.RecordingCopyBytes = c.CopyBytes;
    if (c.ScopeRestarted) program.Form.StartOscBtn.Click();
    program.MarkBegin = c.MarkBegin;
    program.MarkEnd = c.MarkEnd;
    const std::size_t playedBefore = sound.Played().size();
    program.Form.PopupMenu1[6].OnClick();

    ASSERT_EQ(sound.Played().size(), playedBefore + (c.Plays ? 1 : 0));
    if (!c.Plays) {
        // A refused span must leave neither an open output nor a block behind.
        EXPECT_EQ(program.MiddleOutput, 0u);
        EXPECT_FALSE(program.MiddleBlock);
        return;
    }
    const PlayedSound& played = LastPlayed();
    EXPECT_EQ(played.source, PlayedSound::Source::WaveOut);
    EXPECT_EQ(played.format.nSamplesPerSec, 22050u);
    // Samples become bytes by doubling: marks 100 and 900 give offset 200 and length 1600.
    const std::span<const std::uint8_t> span =
        program.RecordingCopy.Bytes().subspan(2u * c.MarkBegin, 2u * (c.MarkEnd - c.MarkBegin));
    EXPECT_TRUE(std::equal(span.begin(), span.end(), played.data.begin(), played.data.end()));
}

// The failing ends lie just past their limit: 2206 samples need 4412 bytes of 4410, and 1001 need
// 2002 of 2000. One row lowers RecordedBytes and another RecordingCopyBytes, so both limits are
// checked separately.
INSTANTIATE_TEST_SUITE_P(
    Spans, PlayMiddleTest,
    testing::Values(MiddleCase{"Inside", 100, 900, 0, 0, false, true},
                    MiddleCase{"UpToTheEnd", 0, 2205, 0, 0, false, true},
                    MiddleCase{"EndBeforeBegin", 900, 100, 0, 0, false, false},
                    MiddleCase{"EqualMarks", 500, 500, 0, 0, false, false},
                    MiddleCase{"PastTheRecording", 100, 2206, 0, 0, false, false},
                    MiddleCase{"PastRecordedBytes", 100, 1001, 2000, 0, false, false},
                    MiddleCase{"PastTheCopysBytes", 100, 1001, 0, 2000, false, false},
                    MiddleCase{"RecordingForgotten", 100, 900, 0, 0, true, false}),
    testing::PrintToStringParamName());

class PlayMiddleOutputTest : public PlaybackTest {
  protected:
    // The base SetUp has to run first, as it starts the scope from which Recorded records. The
    // result is a working copy of 22050 samples.
    void SetUp() override {
        PlaybackTest::SetUp();
        Recorded(1000);
    }
    // Takes positions in samples and returns bytes of its own, which stay valid when the working
    // copy is later changed or replaced.
    std::vector<std::uint8_t> CopyBytes(std::int64_t begin, std::int64_t end) const {
        const auto bytes = program.RecordingCopy.Bytes();
        return {bytes.begin() + 2 * begin, bytes.begin() + 2 * end};
    }
};

// A second Play Middle stops the first block where it is and closes its output
// before it opens its own.
TEST_F(PlayMiddleOutputTest, SecondPlayMiddleStopsAndClosesTheFirst) {
    ASSERT_TRUE(PlayMiddle(program, 0, 22050));
    // The handle is kept because the second call overwrites MiddleOutput.
    const HWAVEOUT first = program.MiddleOutput;
    Ticks(100);
    ASSERT_TRUE(PlayMiddle(program, 1000, 2000));
    EXPECT_NE(program.MiddleOutput, first);
    // Long enough for the second block of 1000 samples, about 45 ms, to finish, and for the first
    // to move past 4410 bytes if it had not been stopped.
    Ticks(1000);
    const std::vector<PlayedSound>& played = sound.Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bytesPlayed, 4410u);                     // 100 ms, then stopped
    EXPECT_EQ(played[1].bytesPlayed, 2000u);                     // played to its end
    EXPECT_EQ(sound.waveOutClose(first), MMSYSERR_INVALHANDLE);  // already closed
}

// The output plays a copy of the span that Play Middle holds: editing or
// replacing the working copy while it plays changes nothing it reads.
TEST_F(PlayMiddleOutputTest, PlaysFromABlockOfItsOwn) {
    // Taken before anything is overwritten, as the reference for the comparison at the end.
    const std::vector<std::uint8_t> span = CopyBytes(100, 300);
    ASSERT_TRUE(PlayMiddle(program, 100, 300));
    EXPECT_NE(program.MiddleBlock, program.RecordingCopy);
    EXPECT_EQ(program.MiddleHeader.lpData, reinterpret_cast<char*>(program.MiddleBlock.Data()));
    // 200 samples of two bytes each.
    EXPECT_EQ(program.MiddleHeader.dwBufferLength, 400u);

    // Edits the working copy in place; the recording made below then replaces it altogether.
    std::fill(program.RecordingCopy.Samples().begin(), program.RecordingCopy.Samples().end(),
              std::int16_t{7});
    // Recording begins from the running scope, so the scope is started again first.
    program.Form.StartOscBtn.Click();
    Tick(20);
    Record(100);
    program.Form.RecordBtn.Click();  // the stop replaces the working copy
    const auto held = program.MiddleBlock.Bytes();
    EXPECT_TRUE(std::equal(held.begin(), held.end(), span.begin(), span.end()));
}

TEST_F(PlayMiddleOutputTest, OutputThatDoesNotOpenPlaysNothingAndHoldsNothing) {
    program.Audio.PlaybackFormat.nSamplesPerSec = 0;  // as before any recording or load
    // A failed open is reported by the result, and the handle and the block end up empty as if no
    // call had been made.
    EXPECT_FALSE(PlayMiddle(program, 0, 100));
    EXPECT_EQ(program.MiddleOutput, 0u);
    EXPECT_FALSE(program.MiddleBlock);
    EXPECT_TRUE(sound.Played().empty());
}

TEST_F(PlayMiddleOutputTest, ShutDownClosesTheOutput) {
    ASSERT_TRUE(PlayMiddle(program, 0, 22050));
    // Saved because ShutDown sets the field to 0; closing the old handle again then shows that it
    // really was closed.
    const HWAVEOUT output = program.MiddleOutput;
    ShutDown(program);
    EXPECT_EQ(program.MiddleOutput, 0u);
    EXPECT_EQ(sound.waveOutClose(output), MMSYSERR_INVALHANDLE);
}

}  // namespace
