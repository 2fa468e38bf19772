// The device and buffer objects that both server backends share, on a scripted
// stream backend: devices found by GUID as the server's lists change, what a
// stream refuses, and what the waveform output hands to its stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/stream/stream_sound_system.h"

namespace {

struct Played {
    std::vector<char> bytes;
};

class ScriptedCapture final : public CaptureStream {
  public:
    explicit ScriptedCapture(bool refuse) : refuse_(refuse) {}
    HRESULT Start(const StreamDevice&, const WAVEFORMATEX&) override {
        return refuse_ ? DSERR_GENERIC : DS_OK;
    }
    void Stop() override {}

  private:
    bool refuse_;
};

class ScriptedPlay final : public PlayStream {
  public:
    explicit ScriptedPlay(Played& played) : played_(played) {}
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) override {
        const char* from = owned.empty() ? data : owned.data();
        played_.bytes.insert(played_.bytes.end(), from, from + bytes);
        return true;
    }
    void Stop() override {}

  private:
    Played& played_;
};

class ScriptedBackend final : public StreamBackend {
  public:
    void WaitForDevices() override {}
    std::vector<StreamDevice> Inputs() override { return inputs; }
    std::vector<StreamDevice> Outputs() override { return outputs; }
    std::optional<StreamDevice> DefaultInput() override {
        if (inputs.empty()) return std::nullopt;
        return inputs.front();
    }
    std::optional<StreamDevice> DefaultOutput() override {
        if (outputs.empty()) return std::nullopt;
        return outputs.front();
    }
    bool SupportsCapture(const StreamDevice&, const WAVEFORMATEX&) override { return true; }
    std::unique_ptr<CaptureStream> NewCapture(std::shared_ptr<CaptureRing>) override {
        return std::make_unique<ScriptedCapture>(refuseCapture);
    }
    std::unique_ptr<PlayStream> NewPlay(const StreamDevice&, const WAVEFORMATEX&,
                                        std::shared_ptr<PlayProgress>) override {
        return std::make_unique<ScriptedPlay>(played);
    }

    std::vector<StreamDevice> inputs{{"mic", "Built-in Audio", 1, 384000, 2},
                                     {"usb", "USB Audio", 1, 384000, 1}};
    std::vector<StreamDevice> outputs{{"speakers", "Speakers", 1, 384000, 2}};
    bool refuseCapture = false;
    Played played;
};

WAVEFORMATEX Mono(DWORD rate) {
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

std::vector<GUID> InputGuids(SoundSystem& sound) {
    std::vector<GUID> guids;
    sound.DirectSoundCaptureEnumerateA(
        [](GUID* guid, const char*, const char*, void* context) {
            if (guid != nullptr) static_cast<std::vector<GUID>*>(context)->push_back(*guid);
            return 1;
        },
        &guids);
    return guids;
}

class StreamSoundTest : public ::testing::Test {
  protected:
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::unique_ptr<SoundSystem> sound = CreateStreamSoundSystem(backend);
};

// A device keeps its GUID while the server's list changes around it, so the
// input chosen before a loss is found again after it; a device that left is not
// found at all.
TEST_F(StreamSoundTest, DevicesAreFoundByGuidAsTheListChanges) {
    const std::vector<GUID> before = InputGuids(*sound);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[0], before[1]);

    backend->inputs.erase(backend->inputs.begin());
    SoundRef<IDirectSoundCapture8> device;
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(&before[0], device, nullptr), DSERR_NODRIVER);
    EXPECT_FALSE(device);
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(&before[1], device, nullptr), DS_OK);

    backend->inputs.insert(backend->inputs.begin(), StreamDevice{"mic", "Built-in Audio", 1,
                                                                  384000, 2});
    EXPECT_EQ(InputGuids(*sound), before);

    backend->inputs.clear();
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DSERR_NODRIVER);
}

// A stream that refuses to start leaves the ring stopped: no capture runs, and the
// status says so rather than a failure of a capture that never began.
TEST_F(StreamSoundTest, RefusedCaptureLeavesTheRingStopped) {
    backend->refuseCapture = true;
    SoundRef<IDirectSoundCapture8> device;
    ASSERT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    WAVEFORMATEX format = Mono(22050);
    const DSCBUFFERDESC desc{DSCBufferDescSize, 0, 4410, 0, &format, 0, nullptr};
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DS_OK);
    EXPECT_EQ(ring->Start(DSCBSTART_LOOPING), DSERR_GENERIC);
    DWORD status = 99;
    EXPECT_EQ(ring->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
}

// waveOutWrite copies the block at the call: the stream gets every byte even when
// the caller overwrites its block at once.
TEST_F(StreamSoundTest, WaveOutHandsEveryByteOfEachBlockToItsStream) {
    HWAVEOUT output = 0;
    WAVEFORMATEX format = Mono(8000);
    ASSERT_EQ(sound->waveOutOpen(&output, WAVE_MAPPER, &format, 0, 0, 0), MMSYSERR_NOERROR);
    std::string block = "abcdef";
    WAVEHDR header;
    header.lpData = block.data();
    header.dwBufferLength = static_cast<DWORD>(block.size());
    ASSERT_EQ(sound->waveOutPrepareHeader(output, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    block = "ghijkl";
    ASSERT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    block = "zzzzzz";
    EXPECT_EQ(std::string(backend->played.bytes.begin(), backend->played.bytes.end()),
              "abcdefghijkl");
    EXPECT_EQ(sound->waveOutClose(output), MMSYSERR_NOERROR);
}

}  // namespace
