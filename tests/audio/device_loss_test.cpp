// Devices that go away and come back, and a server that stops answering and
// answers again, on the virtual backend's stepped clock: a capture that fails says
// why through its result codes and keeps what it captured, an output that goes
// away or stops answering ends what it plays, and everything works again once the
// devices are back or the server answers.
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

int OutputDeviceCount(VirtualSoundSystem& sound) {
    int count = 0;
    EXPECT_EQ(sound.DirectSoundEnumerateA(CountDevices, &count), DS_OK);
    return count;
}

// What takes the sound away from a capture or an output.
enum class Loss { ServerGone, CaptureDevicesGone, OutputDevicesGone, ServerSilent };

void SetLost(VirtualSoundSystem& sound, Loss loss, bool lost) {
    switch (loss) {
        case Loss::ServerGone:
            sound.SetServerPresent(!lost);
            break;
        case Loss::CaptureDevicesGone:
            sound.SetCaptureDevicesPresent(!lost);
            break;
        case Loss::OutputDevicesGone:
            sound.SetOutputDevicesPresent(!lost);
            break;
        case Loss::ServerSilent:
            sound.SetServerAnswering(!lost);
            break;
    }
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

// The server going away, the capture device alone going away and the server no
// longer answering look alike to a capture: both the looping ring of the scope and
// the one-pass ring of a recording fail at the moment of the loss, with the code of
// its cause, and keep what came before.
TEST_F(DeviceLossTest, CaptureFailsAtTheLossAndKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        DWORD startFlags;
        Loss loss;
        HRESULT failure;  // of the running ring, and of a start while lost
        HRESULT newRing;  // making a ring while lost
    };
    const Case cases[] = {
        {"looping, server gone", DSCBSTART_LOOPING, Loss::ServerGone, DSERR_NODRIVER,
         DSERR_NODRIVER},
        {"looping, device gone", DSCBSTART_LOOPING, Loss::CaptureDevicesGone, DSERR_NODRIVER,
         DSERR_NODRIVER},
        {"looping, server silent", DSCBSTART_LOOPING, Loss::ServerSilent, DSERR_NORESPONSE, DS_OK},
        {"one pass, server gone", 0, Loss::ServerGone, DSERR_NODRIVER, DSERR_NODRIVER},
        {"one pass, device gone", 0, Loss::CaptureDevicesGone, DSERR_NODRIVER, DSERR_NODRIVER},
        {"one pass, server silent", 0, Loss::ServerSilent, DSERR_NORESPONSE, DS_OK}};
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
        SetLost(sound, c.loss, true);
        sound.AdvanceFrames(200, 8000);  // nothing of this reaches the ring

        DWORD status = 0;
        cursor = 12345;
        EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), c.failure);
        EXPECT_EQ(ring->GetStatus(&status), c.failure);
        EXPECT_EQ(cursor, 12345u);  // nothing given
        // It stays failed until it is stopped; then it tells how far it got.
        EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), c.failure);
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

        // While lost the ring cannot start again. A new one cannot be made while
        // the devices are away; a server that does not answer is still there, so
        // one can be made, but it cannot start either.
        EXPECT_EQ(ring->Start(c.startFlags), c.failure);
        SoundRef<IDirectSoundCaptureBuffer> another;
        EXPECT_EQ(MakeRing(1000, another), c.newRing);
        EXPECT_EQ(static_cast<bool>(another), c.newRing == DS_OK);
        if (another) {
            EXPECT_EQ(another->Start(c.startFlags), c.failure);
        }

        // Back again, the ring captures from its new start on.
        SetLost(sound, c.loss, false);
        ASSERT_EQ(ring->Start(c.startFlags), DS_OK);
        sound.AdvanceFrames(50, 8000);
        ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
        EXPECT_EQ(cursor, 100u);
        ASSERT_EQ(ring->Stop(), DS_OK);
    }
}

// A capture fails with the cause of the first loss after its start, and gets
// the frames until then only.
TEST_F(DeviceLossTest, FirstLossDecidesTheFailure) {
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(MakeRing(1000, ring), DS_OK);
    ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
    sound.AdvanceFrames(100, 8000);
    sound.SetServerAnswering(false);
    sound.AdvanceFrames(100, 8000);
    sound.SetCaptureDevicesPresent(false);
    sound.AdvanceFrames(100, 8000);
    DWORD cursor = 0;
    EXPECT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DSERR_NORESPONSE);
    ASSERT_EQ(ring->Stop(), DS_OK);
    ASSERT_EQ(ring->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 200u);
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

// A server that does not answer is still there: its devices stay listed and open.
TEST_F(DeviceLossTest, SilentServerKeepsItsDevicesListedAndOpen) {
    sound.SetCaptureDevices({"Line In", "USB Audio Microphone"});
    sound.SetServerAnswering(false);
    EXPECT_EQ(CaptureDeviceCount(sound), 2);
    EXPECT_EQ(OutputDeviceCount(sound), 1);
    SoundRef<IDirectSoundCapture8> capture;
    EXPECT_EQ(sound.DirectSoundCaptureCreate8(nullptr, capture, nullptr), DS_OK);
    SoundRef<IDirectSound8> output;
    EXPECT_EQ(sound.DirectSoundCreate8(nullptr, output, nullptr), DS_OK);
    HWAVEOUT waveOut = 0;
    ASSERT_EQ(sound.waveOutOpen(&waveOut, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(sound.waveOutClose(waveOut), MMSYSERR_NOERROR);
}

// An output that goes away and a server that stops answering both end what plays
// as if it had played to the end; nothing plays until the output is back or the
// server answers again.
TEST(OutputLossTest, WhatPlaysEndsAsIfFinished) {
    struct Case {
        const char* name;
        Loss loss;
        HRESULT play;    // Play while lost
        MMRESULT write;  // waveOutWrite while lost
    };
    const Case cases[] = {
        {"output gone", Loss::OutputDevicesGone, DSERR_NODRIVER, MMSYSERR_NODRIVER},
        {"server gone", Loss::ServerGone, DSERR_NODRIVER, MMSYSERR_NODRIVER},
        {"server silent", Loss::ServerSilent, DSERR_NORESPONSE, MMSYSERR_ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        SetLost(sound, c.loss, true);
        sound.AdvanceMilliseconds(250);

        DWORD status = DSBSTATUS_PLAYING;
        ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u);
        const auto& played = sound.Played();
        ASSERT_EQ(played.size(), 2u);
        EXPECT_EQ(played[0].bytesPlayed, 4000u);  // a quarter of a second, then nothing
        EXPECT_EQ(played[1].bytesPlayed, 4000u);
        EXPECT_EQ(buffer->Play(0, 0, 0), c.play);
        EXPECT_EQ(sound.waveOutWrite(waveOut, &header, sizeof header), c.write);
        EXPECT_EQ(sound.Played().size(), 2u);
        SetLost(sound, c.loss, false);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, DSBSTATUS_PLAYING);
        ASSERT_EQ(sound.waveOutWrite(waveOut, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(sound.Played().size(), 4u);
        ASSERT_EQ(sound.waveOutClose(waveOut), MMSYSERR_NOERROR);
    }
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
