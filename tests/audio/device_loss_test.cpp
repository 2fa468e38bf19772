// Devices that go away and come back, on the virtual backend's stepped clock: a
// capture that fails says so through its result codes and keeps what it captured,
// an output that goes away ends what it plays, and everything opens again once the
// devices are back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/api/capture_ring.h"
#include "audio/virtual/virtual_sound_system.h"

namespace {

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

int CountDevices(GUID* guid, const char*, const char*, void* context) {
    if (guid != nullptr) ++*static_cast<int*>(context);
    return 1;
}

int CaptureDeviceCount(VirtualSoundSystem& sound) {
    int count = 0;
    EXPECT_EQ(sound.DirectSoundCaptureEnumerateA(CountDevices, &count), DS_OK);
    return count;
}

class DeviceLossTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
        format = MonoFormat(8000);
    }
    HRESULT MakeRing(DWORD frames, SoundRef<IDirectSoundCaptureBuffer>& ring) {
        DSCBUFFERDESC desc;
        desc.dwSize = 28;
        desc.dwBufferBytes = frames * 2;
        desc.lpwfxFormat = &format;
        return device->CreateCaptureBuffer(&desc, ring, nullptr);
    }

    VirtualSoundSystem sound;
    SoundRef<IDirectSoundCapture8> device;
    WAVEFORMATEX format{};
};

// The server going away and the capture device alone going away look the same to
// a capture: both the looping ring of the scope and the one-pass ring of a
// recording fail at the moment of the loss and keep what came before.
TEST_F(DeviceLossTest, CaptureFailsAtTheLossAndKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        DWORD startFlags;
        bool wholeServer;
    };
    const Case cases[] = {{"looping, server gone", DSCBSTART_LOOPING, true},
                          {"looping, device gone", DSCBSTART_LOOPING, false},
                          {"one pass, server gone", 0, true},
                          {"one pass, device gone", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRef<IDirectSoundCaptureBuffer> ring;
        ASSERT_EQ(MakeRing(1000, ring), DS_OK);
        ASSERT_EQ(ring->Start(c.startFlags), DS_OK);
        sound.AdvanceFrames(300, 8000);
        DWORD cursor = 0;
        ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
        EXPECT_EQ(cursor, 600u);

        sound.AdvanceFrames(100, 8000);
        if (c.wholeServer) {
            sound.SetServerPresent(false);
        } else {
            sound.SetCaptureDevicesPresent(false);
        }
        sound.AdvanceFrames(200, 8000);  // nothing of this reaches the ring

        DWORD status = 0;
        cursor = 12345;
        EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DSERR_NODRIVER);
        EXPECT_EQ(ring->GetStatus(&status), DSERR_NODRIVER);
        EXPECT_EQ(cursor, 12345u);  // nothing given
        // It stays failed until it is stopped; then it tells how far it got.
        EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DSERR_NODRIVER);
        ASSERT_EQ(ring->Stop(), DS_OK);
        ASSERT_EQ(ring->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u);
        ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
        EXPECT_EQ(cursor, 800u);

        // The 400 frames before the loss are readable, as a recording's stop reads them.
        void* audio1 = nullptr;
        DWORD bytes1 = 0;
        ASSERT_EQ(ring->Lock(0, cursor, &audio1, &bytes1, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(bytes1, 800u);
        std::vector<std::int16_t> samples(bytes1 / 2);
        std::memcpy(samples.data(), audio1, bytes1);
        EXPECT_NE(samples[399], 0);  // the default 440 Hz sine, not silence
        EXPECT_EQ(ring->Unlock(audio1, bytes1, nullptr, 0), DS_OK);

        // While away the ring cannot start again, nor can a new one be made.
        EXPECT_EQ(ring->Start(c.startFlags), DSERR_NODRIVER);
        SoundRef<IDirectSoundCaptureBuffer> another;
        EXPECT_EQ(MakeRing(1000, another), DSERR_NODRIVER);
        EXPECT_FALSE(another);
        sound.SetServerPresent(true);
    }
}

TEST_F(DeviceLossTest, DevicesAreUnlistedWhileAwayAndOpenAgainOnReturn) {
    sound.SetCaptureDevices({"Line In", "USB Audio Microphone"});
    EXPECT_EQ(CaptureDeviceCount(sound), 2);
    sound.SetCaptureDevicesPresent(false);
    EXPECT_EQ(CaptureDeviceCount(sound), 0);
    SoundRef<IDirectSoundCapture8> capture;
    EXPECT_EQ(sound.DirectSoundCaptureCreate8(nullptr, capture, nullptr), DSERR_NODRIVER);
    // The output stays while only the capture devices are gone.
    SoundRef<IDirectSound8> output;
    EXPECT_EQ(sound.DirectSoundCreate8(nullptr, output, nullptr), DS_OK);

    sound.SetServerPresent(false);
    EXPECT_EQ(sound.DirectSoundCreate8(nullptr, output, nullptr), DSERR_NODRIVER);
    HWAVEOUT waveOut = 0;
    EXPECT_EQ(sound.waveOutOpen(&waveOut, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NODRIVER);

    sound.SetServerPresent(true);
    EXPECT_EQ(CaptureDeviceCount(sound), 2);
    ASSERT_EQ(sound.DirectSoundCaptureCreate8(nullptr, capture, nullptr), DS_OK);
    device = capture;
    // A new ring captures from its start on; one made before the loss starts again too.
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(MakeRing(1000, ring), DS_OK);
    ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
    sound.AdvanceFrames(50, 8000);
    DWORD cursor = 0;
    ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 100u);
}

TEST(OutputLossTest, WhatPlaysEndsAsIfFinished) {
    VirtualSoundSystem sound;
    SoundRef<IDirectSound8> device;
    ASSERT_EQ(sound.DirectSoundCreate8(nullptr, device, nullptr), DS_OK);
    WAVEFORMATEX format = MonoFormat(8000);
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 16000;  // 1 s
    desc.lpwfxFormat = &format;
    SoundRef<IDirectSoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, buffer, nullptr), DS_OK);
    HWAVEOUT waveOut = 0;
    ASSERT_EQ(sound.waveOutOpen(&waveOut, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NOERROR);
    std::vector<char> block(16000, 1);
    WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = static_cast<DWORD>(block.size());
    ASSERT_EQ(sound.waveOutPrepareHeader(waveOut, &header, sizeof header), MMSYSERR_NOERROR);

    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(sound.waveOutWrite(waveOut, &header, sizeof header), MMSYSERR_NOERROR);
    sound.AdvanceMilliseconds(250);
    sound.SetOutputDevicesPresent(false);
    sound.AdvanceMilliseconds(250);

    DWORD status = DSBSTATUS_PLAYING;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    const auto& played = sound.Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bytesPlayed, 4000u);  // a quarter of a second, then nothing
    EXPECT_EQ(played[1].bytesPlayed, 4000u);
    // Nothing plays while the output is away; it plays again once it is back.
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_NODRIVER);
    EXPECT_EQ(sound.waveOutWrite(waveOut, &header, sizeof header), MMSYSERR_NODRIVER);
    sound.SetOutputDevicesPresent(true);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    ASSERT_EQ(sound.waveOutClose(waveOut), MMSYSERR_NOERROR);
}

// The ring shared by both backends: a failure is a state of a running capture
// only, and a stop or a new start ends it.
TEST(CaptureRingFailureTest, FailureBelongsToARunningCaptureUntilStopOrStart) {
    CaptureRing ring(100, 2, 40);
    ring.Fail();  // not capturing: nothing happens
    EXPECT_FALSE(ring.Failed());
    DWORD cursor = 1;
    EXPECT_EQ(ring.Position(&cursor, nullptr), DS_OK);

    const std::vector<std::uint8_t> bytes(30, 7);
    ring.Start(true);
    ring.Write(bytes.data(), bytes.size());
    ring.Fail();
    EXPECT_TRUE(ring.Failed());
    EXPECT_FALSE(ring.Capturing());
    EXPECT_EQ(ring.Position(&cursor, nullptr), DSERR_NODRIVER);
    ring.Write(bytes.data(), bytes.size());  // a late delivery is dropped
    ring.Start(true);
    EXPECT_FALSE(ring.Failed());
    EXPECT_EQ(ring.Position(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 0u);

    ring.Write(bytes.data(), bytes.size());
    ring.Fail();
    ring.Stop();
    EXPECT_FALSE(ring.Failed());
    EXPECT_EQ(ring.Position(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 30u);
}

}  // namespace
