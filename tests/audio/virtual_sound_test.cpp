// The virtual backend on the stepped clock: exact cursors, the ring, locks,
// one-pass capture, what the outputs keep, signals and failure injection.
#include "audio/create_sound_system.h"
#include "audio/virtual/virtual_sound_system.h"
#include "wav/wav_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rest of the file counts in this layout: 16-bit mono, so one frame is two bytes and a byte
// position is twice the frame count. A rate of 0 is passed on unchanged, which the wave output
// test uses to get a format that is refused.
WAVEFORMATEX MonoFormat(DWORD rate) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 2 * rate;
    return format;
}

// Copies the bytes out, so the result stays usable after the region is unlocked or the ring
// captures more. An odd last byte would be dropped by the division.
std::vector<std::int16_t> Samples(const void* data, DWORD bytes) {
    std::vector<std::int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), data, samples.size() * 2);
    return samples;
}

class CaptureTest : public ::testing::Test {
  protected:
    // A ring of `frames` mono frames at `rate`.
    SoundRef<IDirectSoundCaptureBuffer> Ring(DWORD rate, DWORD frames) {
        // The description points at this member rather than at a local, so the pointer stays valid
        // after Ring returns. A second call in the same test overwrites the format, as the clock
        // test does when it goes from 22050 to 44100.
        format = MonoFormat(rate);
        DSCBUFFERDESC desc;
        desc.dwSize = 28;
        desc.dwBufferBytes = frames * 2;
        desc.lpwfxFormat = &format;
        SoundRef<IDirectSoundCaptureBuffer> ring;
        EXPECT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DS_OK);
        return ring;
    }
    DWORD Cursor(IDirectSoundCaptureBuffer& ring) {
        // An odd start value cannot be a position in two-byte samples, so a cursor the call left
        // unwritten cannot pass for a real one.
        DWORD cursor = 99999;
        EXPECT_EQ(ring.GetCurrentPosition(&cursor, nullptr), DS_OK);
        return cursor;
    }
    // The whole ring's samples.
    std::vector<std::int16_t> Contents(IDirectSoundCaptureBuffer& ring) {
        void* audio1 = nullptr;
        DWORD bytes1 = 0;
        // The flag makes the lock cover the whole ring whatever the offset and size say. Without
        // it the same 0, 0 is refused as an empty span, as the lock test shows.
        EXPECT_EQ(ring.Lock(0, 0, &audio1, &bytes1, nullptr, nullptr, DSCBLOCK_ENTIREBUFFER),
                  DS_OK);
        // The samples are copied before the unlock, because the region is the test's to read only
        // between the two calls.
        auto samples = Samples(audio1, bytes1);
        EXPECT_EQ(ring.Unlock(audio1, bytes1, nullptr, 0), DS_OK);
        return samples;
    }

    void SetUp() override {
        // A square wave of 1000 Hz at 8000 Hz: four samples up, four down.
        VirtualSignal square;
        square.kind = VirtualSignal::Kind::Square;
        square.frequency = 1000;
        square.amplitude = 0.5;
        sound.SetSignal(square);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // device without checking it.
        ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    }

    // Members are destroyed in reverse order, so the device reference is released while the system
    // that made it still exists. Keep this one declared first.
    VirtualSoundSystem sound;
    SoundRef<IDirectSoundCapture8> device;
    WAVEFORMATEX format{};
};

constexpr std::int16_t High = 16384;  // Round(0.5 x 32767), halves to even

TEST_F(CaptureTest, CursorCountsFramesOnTheClockGrid) {
    auto ring = Ring(22050, 1000);
    EXPECT_EQ(Cursor(*ring), 0u);
    sound.AdvanceMilliseconds(20);
    EXPECT_EQ(Cursor(*ring), 0u);  // not started: nothing captured
    ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
    sound.AdvanceMilliseconds(20);
    // 20 ms at 22050 Hz is 441 frames, so 882 bytes. The 20 ms that passed before Start are not
    // counted.
    EXPECT_EQ(Cursor(*ring), 882u);
    sound.AdvanceMilliseconds(20);
    EXPECT_EQ(Cursor(*ring), 1764u);
    sound.AdvanceMilliseconds(20);
    EXPECT_EQ(Cursor(*ring), 2646u - 2000u);  // wrapped round the 2000-byte ring

    // 44.1 frames a millisecond: the grid gives 44 or 45, never drifting.
    auto fast = Ring(44100, 100000);
    ASSERT_EQ(fast->Start(DSCBSTART_LOOPING), DS_OK);
    // Ten single steps must add up to the same 441 frames as one step of 10 ms. Rounding 44.1 down
    // at each step would give 440 and fail here.
    for (int i = 0; i < 10; ++i) {
        sound.AdvanceMilliseconds(1);
    }
    EXPECT_EQ(Cursor(*fast), 441u * 2);
    // The clock can also be stepped in frames of a given rate: 7 more frames at the ring's own
    // rate move it from 441 to exactly 448.
    sound.AdvanceFrames(7, 44100);
    EXPECT_EQ(Cursor(*fast), 448u * 2);

    ASSERT_EQ(fast->Stop(), DS_OK);
    sound.AdvanceMilliseconds(100);
    EXPECT_EQ(Cursor(*fast), 448u * 2);  // stopped: the cursor stays
}

TEST_F(CaptureTest, RingHoldsTheNewestSamplesAndLocksAcrossTheEnd) {
    auto ring = Ring(8000, 10);
    ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
    sound.AdvanceFrames(13, 8000);  // frames 0..12; 10..12 overwrote slots 0..2
    // The ring is 20 bytes long. Thirteen frames are 26 bytes, so the next write position is 26 -
    // 20 = 6.
    EXPECT_EQ(Cursor(*ring), 6u);
    const std::int16_t H = High;
    // The low half of the wave is the exact negative: -16383.5 also rounds to its even neighbour,
    // -16384.
    const std::int16_t L = -High;
    // Frame k is high for k mod 8 < 4: slot i holds frame i + 10 for i < 3, frame i otherwise.
    const std::vector<std::int16_t> expected{H, H, L, H, L, L, L, L, H, H};
    EXPECT_EQ(Contents(*ring), expected);

    // Eight bytes from offset 16: two regions, the second at the start.
    void* audio1 = nullptr;
    void* audio2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // Bytes 16 to 19 are the last four of the 20-byte ring, and the other four of the eight come
    // from offsets 0 to 3. The capture is still running, but the stepped clock does not move
    // between the calls, so the contents hold still.
    ASSERT_EQ(ring->Lock(16, 8, &audio1, &bytes1, &audio2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 4u);
    EXPECT_EQ(bytes2, 4u);
    EXPECT_EQ(Samples(audio1, bytes1), (std::vector<std::int16_t>{H, H}));  // frames 8, 9
    EXPECT_EQ(Samples(audio2, bytes2),
              (std::vector<std::int16_t>{H, H}));  // slots 0, 1: frames 10, 11
    EXPECT_EQ(ring->Unlock(audio1, bytes1, audio2, bytes2), DS_OK);
    // Without room for a second region only the first is given.
    ASSERT_EQ(ring->Lock(16, 8, &audio1, &bytes1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(bytes1, 4u);
    EXPECT_EQ(ring->Unlock(audio1, bytes1, nullptr, 0), DS_OK);

    // Spans that do not fit give no region.
    const struct {
        DWORD offset;
        DWORD bytes;
    } bad[] = {{20, 2}, {40, 2}, {0, 22}, {0, 0}};
    // The ring has 20 bytes. Offset 20 is one past the last byte and 40 lies well beyond it, 22
    // bytes are more than the ring holds, and a span of no bytes is refused too unless the whole
    // ring is asked for by flag.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.offset);
        // Any address that is not null will do. It makes the check below prove that a refused lock
        // clears the pointer rather than leaving it alone.
        audio1 = &bytes1;
        EXPECT_EQ(ring->Lock(b.offset, b.bytes, &audio1, &bytes1, &audio2, &bytes2, 0),
                  DSERR_INVALIDPARAM);
        EXPECT_EQ(audio1, nullptr);
        EXPECT_EQ(bytes1, 0u);
    }
}

TEST_F(CaptureTest, OnePassStopsAtTheEnd) {
    auto ring = Ring(8000, 6);
    // Without the looping flag the capture makes one pass and ends by itself.
    ASSERT_EQ(ring->Start(0), DS_OK);
    sound.AdvanceFrames(4, 8000);
    EXPECT_EQ(Cursor(*ring), 8u);
    DWORD status = 0;
    ASSERT_EQ(ring->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSCBSTATUS_CAPTURING);
    // Only two of these 100 frames still fit in the six-frame ring. The rest must neither wrap
    // round nor overwrite the first samples, and the capturing status must go away without a call
    // to Stop.
    sound.AdvanceFrames(100, 8000);
    EXPECT_EQ(Cursor(*ring), 12u);  // the whole ring, not a wrap
    ASSERT_EQ(ring->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    // Frames 0 to 3 are the high half of the eight-frame period, and frames 4 and 5 begin the low
    // half.
    EXPECT_EQ(Contents(*ring), (std::vector<std::int16_t>{High, High, High, High, -High, -High}));
}

// A WAV file of 16-bit samples under the temporary folder: the canonical 44-byte
// layout, or with a LIST chunk before the data.
struct WavFile {
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    bool listChunk = false;
    std::vector<std::int16_t> samples;

    // Writes the file and returns its path; removing it is the caller's task. The stream closes
    // when the method returns, so the data is on file before the caller opens it.
    std::filesystem::path Write(const std::string& name) const {
        // The process id keeps test processes that run at the same time from writing to each
        // other's files.
        const auto path = std::filesystem::temp_directory_path() /
                          ("virtual_sound_test_" + std::to_string(::getpid()) + "_" + name);
        const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        // The extra chunk takes ten bytes: four of name, four of size, one of content and one of
        // padding.
        const std::uint32_t listBytes = listChunk ? 10 : 0;
        std::ofstream out(path, std::ios::binary);
        // Both helpers write the bytes in the machine's own order. WAV numbers are little-endian,
        // so the files come out right on a little-endian machine.
        auto put32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size leaves out the first eight bytes of the file. The 36 is made up of 4 for
        // WAVE, 8 + 16 for the format chunk and 8 for the header of the data chunk.
        put32(36 + listBytes + dataBytes);
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);
        put16(channels);
        put32(rate);
        put32(rate * 2 * channels);
        put16(static_cast<std::uint16_t>(2 * channels));
        put16(16);
        if (listChunk) {
            out.write("LIST", 4);
            // The size states the one byte of content. The pad byte that follows is not counted,
            // so a reader has to round up to an even offset to find the next chunk.
            put32(1);
            out.write("x\0", 2);  // odd size, padded
        }
        out.write("data", 4);
        put32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
        return path;
    }
};

// The file's samples loop exactly, whatever the file's rate: a rate the program
// would not load plays too.
TEST_F(CaptureTest, WavSignalPlaysInALoop) {
    WavFile wav;
    wav.rate = 12345;
    wav.samples = {100, -200, 300};
    const auto path = wav.Write("loop.wav");
    VirtualSignal signal;
    std::string error;
    ASSERT_TRUE(ParseVirtualSignal("wav:" + path.string(), signal, error)) << error;
    // The file is gone before anything is captured, so the loop must play from the samples that
    // parsing stored in the signal.
    std::filesystem::remove(path);
    sound.SetSignal(signal);

    auto ring = Ring(8000, 7);
    ASSERT_EQ(ring->Start(0), DS_OK);
    // One second is far more than seven frames need, but the ring was started for a single pass
    // and keeps the first seven. With three samples in the file that is two full loops and the
    // first sample again, one file sample to a captured frame in spite of the different rates.
    sound.AdvanceMilliseconds(1000);
    EXPECT_EQ(Contents(*ring), (std::vector<std::int16_t>{100, -200, 300, 100, -200, 300, 100}));
}

// A file the WAV library refuses is refused here too, with its name and the
// reason, and the signal stays as it was.
TEST(VirtualSignalTest, RefusedWavFileNamesTheFileAndTheReason) {
    WavFile stereo;
    stereo.channels = 2;
    stereo.samples = {100, -200, 300, 400};
    WavFile silent;
    silent.rate = 0;
    silent.samples = {100};
    const struct {
        const char* name;
        // The files are written while this table is being built, so they exist before the first
        // case is parsed. The missing one is just a path that is not created here.
        std::filesystem::path path;
        WavReadCheck check;
    } cases[] = {
        {"stereo", stereo.Write("stereo.wav"), WavReadCheck::NotMono},
        {"0 Hz", silent.Write("zero.wav"), WavReadCheck::RateNotAccepted},
        {"missing", std::filesystem::temp_directory_path() / "virtual_sound_test_missing.wav",
         WavReadCheck::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualSignal signal;
        // A kind that is set beforehand lets the check below show that a refused file did not turn
        // the signal into a WAV one.
        signal.kind = VirtualSignal::Kind::Square;
        std::string error;
        EXPECT_FALSE(ParseVirtualSignal("wav:" + c.path.string(), signal, error));
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(WavReadCheckText(c.check)), std::string::npos) << error;
        EXPECT_EQ(signal.kind, VirtualSignal::Kind::Square);
        EXPECT_TRUE(signal.wavSamples.empty());
        // For the missing file this does nothing: remove returns false for a path that does not
        // exist and does not throw.
        std::filesystem::remove(c.path);
    }
}

// Other tools' chunks before the data (here an odd-sized LIST with its pad byte) are
// skipped as the WAV library skips them.
TEST(VirtualSignalTest, WavFileWithAListChunkLoops) {
    WavFile list;
    list.listChunk = true;
    list.samples = {100, -200, 300};
    const auto path = list.Write("list.wav");
    VirtualSignal signal;
    std::string error;
    EXPECT_TRUE(ParseVirtualSignal("wav:" + path.string(), signal, error)) << error;
    EXPECT_EQ(signal.wavSamples, (std::vector<std::int16_t>{100, -200, 300}));
    std::filesystem::remove(path);
}

TEST(VirtualSignalTest, ParsesTheEnvironmentSyntax) {
    const struct {
        const char* text;
        bool ok;
        VirtualSignal::Kind kind;
        double frequency;
        double amplitude;
        // The default lets the rows without a phase leave it out, and they then expect 0 degrees.
        double phase = 0;
    } cases[] = {
        {"sine:440:0.5", true, VirtualSignal::Kind::Sine, 440, 0.5},
        {"square:1000:1", true, VirtualSignal::Kind::Square, 1000, 1},
        {"silence", true, VirtualSignal::Kind::Silence, 440, 0.5},
        {"sine:1000:0.25:-135", true, VirtualSignal::Kind::Sine, 1000, 0.25, -135},
        {"square:50:1:90", true, VirtualSignal::Kind::Square, 50, 1, 90},
        {"sine:440", false, {}, 0, 0},
        {"sine:-5:0.5", false, {}, 0, 0},
        {"sine:440:1.5", false, {}, 0, 0},
        {"sine:abc:0.5", false, {}, 0, 0},
        {"sine:440:0.5:", false, {}, 0, 0},
        {"sine:440:0.5:400", false, {}, 0, 0},
        {"sine:440:0.5:x", false, {}, 0, 0},
        {"triangle:440:0.5", false, {}, 0, 0},
        {"wav:/nonexistent/file.wav", false, {}, 0, 0},
    };
    // The rows mark the accepted ranges from both sides. An amplitude of 1 passes and 1.5 does
    // not; phases of -135 and 90 pass and 400 does not. A colon with nothing after it is an error,
    // not a phase left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        VirtualSignal signal;
        signal.kind = VirtualSignal::Kind::Square;
        // No row expects 7, so this value tells a signal that was written from one that was not.
        // For "silence" the expected 440 also shows that success replaces the old frequency
        // although the text names none.
        signal.frequency = 7;
        std::string error;
        EXPECT_EQ(ParseVirtualSignal(c.text, signal, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(signal.kind, c.kind);
            EXPECT_EQ(signal.frequency, c.frequency);
            EXPECT_EQ(signal.amplitude, c.amplitude);
            EXPECT_EQ(signal.phaseDegrees, c.phase);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(signal.frequency, 7);  // untouched
        }
    }
}

TEST(VirtualOutputTest, SecondaryBufferPlaysOnceAndIsKept) {
    VirtualSoundSystem sound;
    SoundRef<IDirectSound8> device;
    ASSERT_EQ(sound.DirectSoundCreate8(nullptr, device, nullptr), DS_OK);
    WAVEFORMATEX format = MonoFormat(8000);
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 1600;  // 0.1 s
    desc.lpwfxFormat = &format;
    SoundRef<IDirectSoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, buffer, nullptr), DS_OK);

    void* audio1 = nullptr;
    // The second region's variables start with a pointer and a size that are not empty, so the
    // checks below prove that the lock clears them.
    void* audio2 = &format;
    DWORD bytes1 = 0;
    DWORD bytes2 = 5;
    ASSERT_EQ(buffer->Lock(0, 0, &audio1, &bytes1, &audio2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(bytes1, 1600u);
    EXPECT_EQ(audio2, nullptr);
    EXPECT_EQ(bytes2, 0u);
    for (DWORD i = 0; i < bytes1; ++i) {
        // The value wraps at 256, so byte 257 holds 1. That is the byte checked in the recorded
        // data further down.
        static_cast<std::uint8_t*>(audio1)[i] = static_cast<std::uint8_t>(i);
    }
    ASSERT_EQ(buffer->Unlock(audio1, bytes1, audio2, bytes2), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);

    DWORD status = 0;
    DWORD cursor = 0;
    // At 16 bytes a millisecond, 25 ms are 400 bytes.
    sound.AdvanceMilliseconds(25);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    ASSERT_EQ(buffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 400u);
    // This passes the end at 100 ms. The sound stops by itself and the cursor rests at the
    // buffer's size instead of going back to 0.
    sound.AdvanceMilliseconds(100);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(buffer->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 1600u);

    // Played again and stopped after 10 ms.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    sound.AdvanceMilliseconds(10);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    sound.AdvanceMilliseconds(100);

    const auto& played = sound.Played();
    // The size must be a fatal check, because the lines below index both entries.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].source, PlayedSound::Source::SecondaryBuffer);
    EXPECT_EQ(played[0].format.nSamplesPerSec, 8000u);
    ASSERT_EQ(played[0].data.size(), 1600u);
    EXPECT_EQ(played[0].data[257], 1);
    EXPECT_EQ(played[0].bytesPlayed, 1600u);
    // The first entry ran to its end. The second was stopped after 10 ms, which is 160 bytes, and
    // the 100 ms that passed after Stop add nothing.
    EXPECT_EQ(played[1].bytesPlayed, 160u);

    // Secondary buffers have no format of their own to set.
    EXPECT_EQ(buffer->SetFormat(&format), DSERR_UNSUPPORTED);
}

TEST(VirtualOutputTest, WaveOutKeepsItsOwnCopyOfTheBlock) {
    VirtualSoundSystem sound;
    HWAVEOUT output = 0;
    WAVEFORMATEX format = MonoFormat(0);
    EXPECT_EQ(sound.waveOutOpen(&output, WAVE_MAPPER, &format, 0, 0, CALLBACK_WINDOW),
              WAVERR_BADFORMAT);
    EXPECT_EQ(output, 0u);

    format = MonoFormat(8000);
    ASSERT_EQ(sound.waveOutOpen(&output, WAVE_MAPPER, &format, 0, 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    std::vector<char> block(800, 7);
    WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = 800;
    // A block has to be prepared before it is written. The refused write leaves no entry, as the
    // single one at the end of the test shows.
    EXPECT_EQ(sound.waveOutWrite(output, &header, sizeof header), WAVERR_UNPREPARED);
    ASSERT_EQ(sound.waveOutPrepareHeader(output, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(sound.waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    // The block is marked done as soon as the write returns, although the clock has not moved and
    // its 50 ms have not yet been played.
    EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
    std::fill(block.begin(), block.end(), 0);  // the caller may reuse its memory at once
    // 30 ms at 16 bytes a millisecond are the 480 bytes expected below. Closing ends the count,
    // and the handle is invalid from then on.
    sound.AdvanceMilliseconds(30);
    ASSERT_EQ(sound.waveOutClose(output), MMSYSERR_NOERROR);
    sound.AdvanceMilliseconds(100);
    EXPECT_EQ(sound.waveOutClose(output), MMSYSERR_INVALHANDLE);

    ASSERT_EQ(sound.Played().size(), 1u);
    const PlayedSound& played = sound.Played()[0];
    EXPECT_EQ(played.source, PlayedSound::Source::WaveOut);
    EXPECT_EQ(played.data, std::vector<std::uint8_t>(800, 7));
    EXPECT_EQ(played.bytesPlayed, 480u);  // closed after 30 ms
}

TEST(VirtualFailureTest, ForcedFailuresCountDownAndAreCounted) {
    VirtualSoundSystem sound;
    SoundRef<IDirectSoundCapture8> device;
    ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    WAVEFORMATEX format = MonoFormat(22050);
    DSCBUFFERDESC desc;
    desc.dwSize = 28;
    desc.dwBufferBytes = 5734;
    desc.lpwfxFormat = &format;
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DS_OK);

    // With a count the failure wears off after that many calls. The next line gives no count, and
    // that failure lasts until ClearFailures.
    sound.FailOperation(VirtualOp::CaptureStop, DSERR_INVALIDCALL, 2);
    sound.FailOperation(VirtualOp::CaptureGetCurrentPosition, DSERR_GENERIC);
    EXPECT_EQ(ring->Stop(), DSERR_INVALIDCALL);
    EXPECT_EQ(ring->Stop(), DSERR_INVALIDCALL);
    EXPECT_EQ(ring->Stop(), DS_OK);
    DWORD cursor = 5;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DSERR_GENERIC);
    }
    // A failed call leaves the caller's variable as it was.
    EXPECT_EQ(cursor, 5u);
    sound.ClearFailures();
    EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
    // Failed calls are counted like the others: two forced failures and one success here, three
    // and one for the cursor.
    EXPECT_EQ(sound.CallCount(VirtualOp::CaptureStop), 3);
    EXPECT_EQ(sound.CallCount(VirtualOp::CaptureGetCurrentPosition), 4);

    // A wrongly sized record is refused whatever the failures.
    desc.dwSize = 36;
    EXPECT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DSERR_INVALIDPARAM);
    // The refused call also empties the reference passed in, which held the first ring until then.
    EXPECT_FALSE(ring);
}

TEST(SoundSystemChoiceTest, EnvironmentChoosesTheBackend) {
    ::setenv("OSCILLOSCOPE_AUDIO", "virtual", 1);
    ::setenv("OSCILLOSCOPE_VIRTUAL_CAPTURE", "Line In;Demo Audio In", 1);
    auto system = CreateSoundSystem();
    ASSERT_NE(dynamic_cast<VirtualSoundSystem*>(system.get()), nullptr);
    std::vector<std::string> names;
    system->DirectSoundCaptureEnumerateA(
        [](GUID*, const char* description, const char*, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(description);
            return 1;
        },
        &names);
    // The default driver comes first without being named in the variable. The names after it are
    // split at the semicolon, and spaces inside a name are kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Primary Sound Capture Driver", "Line In",
                                               "Demo Audio In"}));
    ::unsetenv("OSCILLOSCOPE_VIRTUAL_CAPTURE");

    ::setenv("OSCILLOSCOPE_AUDIO", "directsound", 1);
    ::testing::internal::CaptureStderr();
    system = CreateSoundSystem();
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dynamic_cast<VirtualSoundSystem*>(system.get()), nullptr);
    EXPECT_NE(message.find("OSCILLOSCOPE_AUDIO=directsound is not known"), std::string::npos);
    // The environment belongs to the whole process. The variable is set back to "virtual" after
    // this rather than removed, so tests that run later see that value.
    system.reset();
    ::setenv("OSCILLOSCOPE_AUDIO", "virtual", 1);
}

}  // namespace
