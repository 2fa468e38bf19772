// Two-channel capture on the virtual input, on the stepped clock: the frames of a
// two-channel ring, the first channel of a one-channel ring, the channel count the
// device reports and refuses by, the loss of the second channel while capturing,
// and every frame of both channels reaching a scope-style reader at each rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/virtual/virtual_sound_system.h"

namespace {

WAVEFORMATEX Format(DWORD rate, WORD channels) {
    const auto align = static_cast<WORD>(2 * channels);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

class TwoChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VirtualSignal sine;
        sine.frequency = 1000;
        sine.amplitude = 0.5;
        sound.SetSignal(sine);
        ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    }
    // A ring of `frames` frames of `channels` channels at `rate`.
    HRESULT Make(SoundRef<IDirectSoundCaptureBuffer>& ring, DWORD rate, WORD channels,
                 DWORD frames, DWORD flags = 0) {
        WAVEFORMATEX format = Format(rate, channels);
        DSCBUFFERDESC desc;
        desc.dwSize = DSCBufferDescSize;
        desc.dwFlags = flags;
        desc.dwBufferBytes = frames * format.nBlockAlign;
        desc.lpwfxFormat = &format;
        return device->CreateCaptureBuffer(&desc, ring, nullptr);
    }
    SoundRef<IDirectSoundCaptureBuffer> Ring(DWORD rate, WORD channels, DWORD frames,
                                             DWORD flags = 0) {
        SoundRef<IDirectSoundCaptureBuffer> ring;
        EXPECT_EQ(Make(ring, rate, channels, frames, flags), DS_OK);
        return ring;
    }
    static std::vector<std::int16_t> Contents(IDirectSoundCaptureBuffer& ring) {
        void* audio = nullptr;
        DWORD bytes = 0;
        EXPECT_EQ(ring.Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSCBLOCK_ENTIREBUFFER), DS_OK);
        std::vector<std::int16_t> samples(bytes / 2);
        std::memcpy(samples.data(), audio, samples.size() * 2);
        EXPECT_EQ(ring.Unlock(audio, bytes, nullptr, 0), DS_OK);
        return samples;
    }
    DWORD Channels() {
        DSCCAPS caps;
        caps.dwSize = DSCCapsSize;
        EXPECT_EQ(device->GetCaps(&caps), DS_OK);
        return caps.dwChannels;
    }

    VirtualSoundSystem sound;
    SoundRef<IDirectSoundCapture8> device;
};

// Frame k of a two-channel ring is the first channel's sample k on the left and
// the second's on the right; a one-channel ring, with the first-channel flag or
// without, holds the left column exactly.
TEST_F(TwoChannelTest, TwoChannelRingHoldsBothChannelsFrameByFrame) {
    constexpr DWORD Frames = 96;
    auto mono = Ring(48000, 1, Frames);
    auto first = Ring(48000, 1, Frames, DSCBCAPS_FIRSTCHANNEL);
    auto stereo = Ring(48000, 2, Frames);
    for (auto* ring : {mono.get(), first.get(), stereo.get()}) {
        ASSERT_EQ(ring->Start(0), DS_OK);
    }
    sound.AdvanceFrames(Frames, 48000);
    const std::vector<std::int16_t> both = Contents(*stereo);
    const std::vector<std::int16_t> alone = Contents(*mono);
    EXPECT_EQ(Contents(*first), alone);
    ASSERT_EQ(both.size(), 2 * Frames);
    for (DWORD k = 0; k < Frames; ++k) {
        SCOPED_TRACE(k);
        const double angle = 2 * std::numbers::pi * k / 48.0;
        EXPECT_EQ(alone[k], std::lrint(0.5 * 32767 * std::sin(angle)));
        EXPECT_EQ(both[2 * k], alone[k]);
        // The default second channel: half the amplitude, 90 degrees ahead.
        EXPECT_NEAR(both[2 * k + 1], 0.25 * 32767 * std::cos(angle), 1.0);
    }
    EXPECT_EQ(both[1], 8192);  // the peak, at frame 0

    // A chosen second signal replaces the default; the first channel stays.
    VirtualSignal square;
    square.kind = VirtualSignal::Kind::Square;
    square.frequency = 1000;
    square.amplitude = 1;
    sound.SetSecondSignal(square);
    ASSERT_EQ(stereo->Start(0), DS_OK);
    sound.AdvanceFrames(Frames, 48000);
    const std::vector<std::int16_t> again = Contents(*stereo);
    for (DWORD k = 0; k < Frames; ++k) {
        EXPECT_EQ(again[2 * k], alone[k]);
        EXPECT_EQ(again[2 * k + 1], k % 48 < 24 ? 32767 : -32767) << k;
    }
}

// The reported channel count decides: a one-channel input offers no second
// channel and refuses a two-channel ring rather than filling it with copies.
TEST_F(TwoChannelTest, ChannelCountIsReportedAndATwoChannelRingNeedsTwo) {
    const struct {
        int set;
        DWORD reported;
        HRESULT twoChannelRing;
    } cases[] = {{2, 2, DS_OK}, {1, 1, DSERR_BADFORMAT}, {2, 2, DS_OK}, {5, 2, DS_OK},
                 {0, 1, DSERR_BADFORMAT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        sound.SetCaptureChannels(c.set);
        EXPECT_EQ(Channels(), c.reported);
        SoundRef<IDirectSoundCaptureBuffer> ring;
        EXPECT_EQ(Make(ring, 44100, 2, 100), c.twoChannelRing);
        EXPECT_EQ(static_cast<bool>(ring), c.twoChannelRing == DS_OK);
        EXPECT_EQ(Make(ring, 44100, 1, 100, DSCBCAPS_FIRSTCHANNEL), DS_OK);
    }
}

// An input that loses its second channel while capturing: the two-channel capture
// fails there, as when its device goes, keeping the frames taken until then; a
// one-channel capture goes on untouched.
TEST_F(TwoChannelTest, LosingTheSecondChannelFailsOnlyTheTwoChannelCapture) {
    auto stereo = Ring(8000, 2, 100);
    auto mono = Ring(8000, 1, 100);
    ASSERT_EQ(stereo->Start(DSCBSTART_LOOPING), DS_OK);
    ASSERT_EQ(mono->Start(DSCBSTART_LOOPING), DS_OK);
    sound.AdvanceFrames(10, 8000);
    DWORD cursor = 0;
    ASSERT_EQ(stereo->GetCurrentPosition(&cursor, nullptr), DS_OK);
    const std::vector<std::int16_t> before = Contents(*stereo);

    sound.SetCaptureChannels(1);
    sound.AdvanceFrames(10, 8000);
    EXPECT_EQ(stereo->GetCurrentPosition(&cursor, nullptr), DSERR_NODRIVER);
    DWORD status = 0;
    EXPECT_EQ(stereo->GetStatus(&status), DSERR_NODRIVER);
    EXPECT_EQ(mono->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 20u * 2);

    ASSERT_EQ(stereo->Stop(), DS_OK);
    EXPECT_EQ(stereo->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 10u * 4);
    EXPECT_EQ(Contents(*stereo), before);
    EXPECT_EQ(Channels(), 1u);

    // A second loss of the same channel is no loss; its return lets rings be made.
    sound.SetCaptureChannels(1);
    EXPECT_EQ(mono->GetCurrentPosition(&cursor, nullptr), DS_OK);
    sound.SetCaptureChannels(2);
    SoundRef<IDirectSoundCaptureBuffer> ring;
    EXPECT_EQ(Make(ring, 8000, 2, 100), DS_OK);
}

// Every selectable rate of the scope, 1 sample per pixel: frames come in bursts
// with jitter, a reader takes them every 20 ms as the scope does (twice 150 ms
// late), and gets each frame once, in order, both channels of one frame
// together. The left channel counts; the right is its complement, so a frame whose
// halves came from different moments shows at once.
TEST(TwoChannelFidelityTest, EveryFrameOfBothChannelsReachesTheReaderInStep) {
    constexpr DWORD Rates[] = {8000,   11025,  12000,  16000,  22050,  24000,  28000,
                               32000,  36000,  40000,  44100,  48000,  52000,  56000,
                               60000,  64000,  72000,  88200,  96000,  100000, 120000,
                               140000, 176400, 180000, 190000, 192000};
    constexpr std::size_t Period = 30011;
    VirtualSignal count;
    count.kind = VirtualSignal::Kind::WavFile;
    VirtualSignal complement = count;
    for (std::size_t i = 0; i < Period; ++i) {
        count.wavSamples.push_back(static_cast<std::int16_t>(static_cast<int>(i) - 15000));
        complement.wavSamples.push_back(static_cast<std::int16_t>(~count.wavSamples.back()));
    }
    for (const DWORD rate : Rates) {
        SCOPED_TRACE(rate);
        VirtualSoundSystem sound;
        sound.SetSignal(count);
        sound.SetSecondSignal(complement);
        sound.SetCaptureBursts(10'000, 5'000);
        SoundRef<IDirectSoundCapture8> device;
        ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
        // The ring of a 50-frames-a-second scope at 1 sample per pixel: 1.3 frames.
        WAVEFORMATEX format = Format(rate, 2);
        DSCBUFFERDESC desc;
        desc.dwSize = DSCBufferDescSize;
        desc.dwBufferBytes = static_cast<DWORD>(rate * 1.3 / 50) * 4;
        desc.lpwfxFormat = &format;
        SoundRef<IDirectSoundCaptureBuffer> ring;
        ASSERT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DS_OK);
        ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);

        const DWORD length = desc.dwBufferBytes;
        DWORD readPos = 0;
        std::uint64_t frames = 0;
        int faults = 0;
        for (int tick = 1; tick <= 100 && faults < 5; ++tick) {
            sound.AdvanceMilliseconds(tick == 10 || tick == 60 ? 150 : 20);
            DWORD cursor = 0;
            ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
            const DWORD bytes = (cursor + length - readPos) % length;
            if (bytes == 0) {
                continue;
            }
            void* audio[2] = {nullptr, nullptr};
            DWORD sizes[2] = {0, 0};
            ASSERT_EQ(ring->Lock(readPos, bytes, &audio[0], &sizes[0], &audio[1], &sizes[1], 0),
                      DS_OK);
            std::vector<std::int16_t> got((sizes[0] + sizes[1]) / 2);
            std::memcpy(got.data(), audio[0], sizes[0]);
            if (audio[1] != nullptr) {
                std::memcpy(got.data() + sizes[0] / 2, audio[1], sizes[1]);
            }
            ASSERT_EQ(ring->Unlock(audio[0], sizes[0], audio[1], sizes[1]), DS_OK);
            readPos = cursor;
            for (std::size_t i = 0; i + 1 < got.size() && faults < 5; i += 2, ++frames) {
                const std::int16_t expected = count.wavSamples[frames % Period];
                if (got[i] != expected || got[i + 1] != static_cast<std::int16_t>(~expected)) {
                    ADD_FAILURE() << "frame " << frames << ": " << got[i] << "," << got[i + 1]
                                  << " instead of " << expected << "," << ~expected;
                    ++faults;
                }
            }
        }
        // 98 ticks of 20 ms and 2 of 150 ms, less what the last bursts still hold
        // (the late reads' backlog has long been taken).
        const std::uint64_t taken = rate * 2260ull / 1000;
        EXPECT_GE(frames + rate * 20 / 1000, taken);
        EXPECT_LE(frames, taken);
    }
}

}  // namespace
