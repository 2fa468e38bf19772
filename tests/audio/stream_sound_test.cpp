// The device and buffer objects that both server backends share, on a scripted
// stream backend: devices found by GUID as the server's lists change, what a
// stream refuses, what the waveform output hands to its stream, and requests
// answered as the virtual backend answers them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/api/buffer_checks.h"
#include "audio/stream/stream_sound_system.h"
#include "audio/virtual/virtual_sound_system.h"

namespace {

// Scripted doubles take the place of a sound server: the backend lends its device lists to the
// stream sound system and makes capture and play streams that write what they are given into
// records the backend owns. The fixture builds one sound system over one shared backend, so a test
// changes the backend's fields and then checks how the next call on the system answers. The last
// two tests put the same requests to the virtual system as well, and expect one answer from both.
struct Played {
    std::vector<char> bytes;
};

// What the last capture stream was started with.
struct Started {
    WORD channels = 0;
    bool firstChannel = false;
};

// Delivers no audio: NewCapture drops the ring it is handed, so tests on this stream can check how
// a capture starts and what its status is, but not its samples.
class ScriptedCapture final : public CaptureStream {
  public:
    ScriptedCapture(bool refuse, Started& started) : refuse_(refuse), started_(started) {}
    HRESULT Start(const StreamDevice&, const WAVEFORMATEX& format, bool firstChannel) override {
        // The whole record is replaced before the refusal is decided, so it describes the latest
        // start, including one that was refused.
        started_ = Started{format.nChannels, firstChannel};
        return refuse_ ? DSERR_GENERIC : DS_OK;
    }
    void Stop() override {}

  private:
    bool refuse_;
    // Refers to the backend's own record, so the backend has to outlive the streams it makes.
    Started& started_;
};

class ScriptedPlay final : public PlayStream {
  public:
    explicit ScriptedPlay(Played& played) : played_(played) {}
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) override {
        // The block arrives either in owned or at data, and a non-empty owned wins. The count in
        // bytes applies to both, so owned must hold at least that many.
        const char* from = owned.empty() ? data : owned.data();
        // Appending joins successive blocks in the order they were queued. The copy is made during
        // the call, so later changes to the source do not show here.
        played_.bytes.insert(played_.bytes.end(), from, from + bytes);
        return true;
    }
    void Stop() override {}

  private:
    Played& played_;
};

// The lists are returned by value as they stand at the call, so editing inputs or outputs acts as
// a change on the server. The default device is the first entry of its list, which makes the order
// of the entries matter.
class ScriptedBackend final : public StreamBackend {
  public:
    void WaitForDevices() override {}
    std::vector<StreamDevice> Inputs() override { return inputs; }
    std::vector<StreamDevice> Outputs() override { return outputs; }
    std::optional<StreamDevice> DefaultInput() override {
        // front() on an empty vector is undefined, so an empty list has to answer with no device
        // before it is reached.
        if (inputs.empty()) return std::nullopt;
        return inputs.front();
    }
    std::optional<StreamDevice> DefaultOutput() override {
        if (outputs.empty()) return std::nullopt;
        return outputs.front();
    }
    // Every format is accepted here, so a DSERR_BADFORMAT seen by a test was decided by the sound
    // system and not by the backend.
    bool SupportsCapture(const StreamDevice&, const WAVEFORMATEX&) override { return true; }
    std::unique_ptr<CaptureStream> NewCapture(std::shared_ptr<CaptureRing>) override {
        // The refusal flag is copied into the stream when it is made, so changing it later does
        // not affect a stream that already exists.
        return std::make_unique<ScriptedCapture>(refuseCapture, started);
    }
    std::unique_ptr<PlayStream> NewPlay(const StreamDevice&, const WAVEFORMATEX&,
                                        std::shared_ptr<PlayProgress>) override {
        // All play streams of one backend append to the same record. Each test has a fresh
        // fixture, so nothing carries over from one test to another.
        return std::make_unique<ScriptedPlay>(played);
    }

    // The last field is the channel count: the default input has two channels and the other has
    // one. The descriptions are the same ones the enumeration test gives the virtual system, so
    // one expected list fits both.
    std::vector<StreamDevice> inputs{{"mic", "Built-in Audio", 1, 384000, 2},
                                     {"usb", "USB Audio", 1, 384000, 1}};
    std::vector<StreamDevice> outputs{{"speakers", "Speakers", 1, 384000, 2}};
    bool refuseCapture = false;
    Played played;
    Started started;
};

// A consistent 16-bit record with 2-byte frames: Mono(22050) states 44100 bytes a second. Because
// the other fields agree, a test that passes an odd rate is refused for the rate alone.
WAVEFORMATEX Mono(DWORD rate) {
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

std::vector<GUID> InputGuids(SoundSystem& sound) {
    std::vector<GUID> guids;
    // The callback captures nothing, so the vector reaches it through the context pointer.
    sound.DirectSoundCaptureEnumerateA(
        [](GUID* guid, const char*, const char*, void* context) {
            // The primary driver entry has no GUID and is skipped, so two inputs give two GUIDs
            // and not three. The value is copied, so nothing depends on how long the pointer stays
            // valid.
            if (guid != nullptr) static_cast<std::vector<GUID>*>(context)->push_back(*guid);
            return 1;
        },
        &guids);
    return guids;
}

class StreamSoundTest : public ::testing::Test {
  protected:
    // Declared before the sound system, so it exists when the system is created and is destroyed
    // after the fixture's pointer to that system.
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

    // Removing the first input moves the USB one from index 1 to index 0. Its old GUID must still
    // open it, which a lookup by list position would fail to do.
    backend->inputs.erase(backend->inputs.begin());
    SoundRef<IDirectSoundCapture8> device;
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(&before[0], device, nullptr), DSERR_NODRIVER);
    EXPECT_FALSE(device);
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(&before[1], device, nullptr), DS_OK);

    // This is a new entry with equal values, not the old object. The comparison below therefore
    // requires the same GUID for the same device, and the same order of the list.
    backend->inputs.insert(backend->inputs.begin(),
                           StreamDevice{"mic", "Built-in Audio", 1, 384000, 2});
    EXPECT_EQ(InputGuids(*sound), before);

    // A null GUID asks for the default input, and an empty list has none to offer.
    backend->inputs.clear();
    EXPECT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DSERR_NODRIVER);
}

// A stream that refuses to start leaves the ring stopped: no capture runs, and the
// status says so rather than a failure of a capture that never began.
TEST_F(StreamSoundTest, RefusedCaptureLeavesTheRingStopped) {
    // Set before the device and ring exist, because a stream copies the flag when it is made.
    backend->refuseCapture = true;
    SoundRef<IDirectSoundCapture8> device;
    ASSERT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    WAVEFORMATEX format = Mono(22050);
    // 4410 bytes are 2205 frames of 2 bytes, a tenth of a second at 22050 Hz.
    const DSCBUFFERDESC desc{DSCBufferDescSize, 0, 4410, 0, &format, 0, nullptr};
    SoundRef<IDirectSoundCaptureBuffer> ring;
    ASSERT_EQ(device->CreateCaptureBuffer(&desc, ring, nullptr), DS_OK);
    EXPECT_EQ(ring->Start(DSCBSTART_LOOPING), DSERR_GENERIC);
    // Starts at a value other than the expected 0, so a GetStatus that wrote nothing would fail
    // the check.
    DWORD status = 99;
    EXPECT_EQ(ring->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
}

// An input's own channel count (the server's channel map of it) is what GetCaps
// reports, 1 or 2; a two-channel ring on a one-channel input is refused, since the
// server would fill it with copies; and a one-channel ring asks the stream for
// the first channel alone only where there is more than one.
TEST_F(StreamSoundTest, ChannelsFollowTheInputsOwnChannelCount) {
    // The six-channel row shows the cap: the input is reported as having 2 channels and takes a
    // two-channel ring, and its extra channels still make the first-channel request meaningful.
    const struct {
        DWORD deviceChannels;
        DWORD reported;
        HRESULT twoChannelRing;
        bool firstChannelAsked;  // of a one-channel ring with DSCBCAPS_FIRSTCHANNEL
    } cases[] = {{1, 1, DSERR_BADFORMAT, false},
                 {2, 2, DS_OK, true},
                 {6, 2, DS_OK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceChannels);
        // The list is replaced by a single input, which makes it the default that the null GUID
        // below opens.
        backend->inputs = {StreamDevice{"in", "Input", 1, 384000, c.deviceChannels}};
        SoundRef<IDirectSoundCapture8> device;
        ASSERT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
        DSCCAPS caps;
        // GetCaps refuses a record whose size field is wrong, so this has to be set before the
        // call.
        caps.dwSize = DSCCapsSize;
        ASSERT_EQ(device->GetCaps(&caps), DS_OK);
        EXPECT_EQ(caps.dwChannels, c.reported);

        WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
        const DSCBUFFERDESC both{DSCBufferDescSize, 0, 4000, 0, &stereo, 0, nullptr};
        SoundRef<IDirectSoundCaptureBuffer> ring;
        EXPECT_EQ(device->CreateCaptureBuffer(&both, ring, nullptr), c.twoChannelRing);
        // Empty when the ring was refused, so only the inputs with 2 and 6 channels get this far.
        if (ring) {
            ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
            EXPECT_EQ(backend->started.channels, 2);
            EXPECT_FALSE(backend->started.firstChannel);
        }

        WAVEFORMATEX mono = Mono(44100);
        // Both flag values run on each input. With the flag set, a one-channel input must still
        // start with firstChannel false, while the 2- and 6-channel inputs start with it true;
        // without the flag it is false for all three.
        for (const DWORD flags : {DWORD{0}, DSCBCAPS_FIRSTCHANNEL}) {
            const DSCBUFFERDESC one{DSCBufferDescSize, flags, 4000, 0, &mono, 0, nullptr};
            ASSERT_EQ(device->CreateCaptureBuffer(&one, ring, nullptr), DS_OK);
            ASSERT_EQ(ring->Start(DSCBSTART_LOOPING), DS_OK);
            EXPECT_EQ(backend->started.channels, 1);
            EXPECT_EQ(backend->started.firstChannel, flags != 0 && c.firstChannelAsked);
            DSCBCAPS ringCaps;
            ringCaps.dwSize = DSCBCapsSize;
            ASSERT_EQ(ring->GetCaps(&ringCaps), DS_OK);
            // The ring reports the flags it was created with, even on a one-channel input where
            // the stream was not asked for the first channel.
            EXPECT_EQ(ringCaps.dwFlags, flags);
        }
    }

    // The server replaces the input by a one-channel one of the same name: the
    // device object already open says so, and refuses two channels from then on.
    backend->inputs = {StreamDevice{"in", "Input", 1, 384000, 2}};
    SoundRef<IDirectSoundCapture8> device;
    ASSERT_EQ(sound->DirectSoundCaptureCreate8(nullptr, device, nullptr), DS_OK);
    // The device object stays open across the change, so GetCaps and CreateCaptureBuffer must go
    // by the input as it is now and not by a count kept from when it was opened.
    backend->inputs = {StreamDevice{"in", "Input", 1, 384000, 1}};
    DSCCAPS caps;
    caps.dwSize = DSCCapsSize;
    ASSERT_EQ(device->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwChannels, 1u);
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    const DSCBUFFERDESC both{DSCBufferDescSize, 0, 4000, 0, &stereo, 0, nullptr};
    SoundRef<IDirectSoundCaptureBuffer> ring;
    EXPECT_EQ(device->CreateCaptureBuffer(&both, ring, nullptr), DSERR_BADFORMAT);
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
    // One preparation serves both writes below.
    ASSERT_EQ(sound->waveOutPrepareHeader(output, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    // The new text has the same length, so the string keeps its storage and lpData stays valid. A
    // longer text could move the storage and leave the header pointing at freed memory.
    block = "ghijkl";
    ASSERT_EQ(sound->waveOutWrite(output, &header, sizeof header), MMSYSERR_NOERROR);
    // Changed after the second write, so any z in the result would mean the block was read later
    // than the call.
    block = "zzzzzz";
    EXPECT_EQ(std::string(backend->played.bytes.begin(), backend->played.bytes.end()),
              "abcdefghijkl");
    EXPECT_EQ(sound->waveOutClose(output), MMSYSERR_NOERROR);
}

// The objects a request is made on: one system's output and capture devices, a
// capture buffer and an open waveform output.
struct Objects {
    SoundSystem& sound;
    SoundRef<IDirectSound8> output;
    SoundRef<IDirectSoundCapture8> capture;
    SoundRef<IDirectSoundCaptureBuffer> ring;
    // Filled by waveOutOpen. The unknown-handle cases add 100 to it to get a handle that no open
    // output has.
    HWAVEOUT waveOut = 0;
};

// Both server backends and the virtual one answer a malformed request with the
// same code, whichever check it fails first.
TEST_F(StreamSoundTest, MalformedRequestsGetTheSameAnswerOnEveryBackend) {
    // Static, so that the lambdas can name these records without capturing them and the pointers
    // in the descriptors stay valid. The three records agree within themselves: three channels of
    // 2 bytes make a 6-byte frame, and 22050 * 6 = 132300.
    static WAVEFORMATEX mono = Mono(22050);
    static WAVEFORMATEX eightBit = WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    static WAVEFORMATEX threeChannels = WAVEFORMATEX{WAVE_FORMAT_PCM, 3, 22050, 132300, 6, 16, 0};
    static int outerObject = 0;
    // Takes the descriptor by value, so each case can alter its own copy. It serves the primary
    // buffer cases too.
    const auto secondary = [](Objects& o, DSBUFFERDESC desc) -> std::int64_t {
        SoundRef<IDirectSoundBuffer> buffer;
        const HRESULT result = o.output->CreateSoundBuffer(&desc, buffer, nullptr);
        // Checked on every request made through this helper: a buffer comes back exactly when the
        // result is DS_OK.
        EXPECT_EQ(static_cast<bool>(buffer), result == DS_OK);
        return result;
    };
    const auto captureBuffer = [](Objects& o, DSCBUFFERDESC desc) -> std::int64_t {
        SoundRef<IDirectSoundCaptureBuffer> buffer;
        const HRESULT result = o.capture->CreateCaptureBuffer(&desc, buffer, nullptr);
        EXPECT_EQ(static_cast<bool>(buffer), result == DS_OK);
        return result;
    };
    // The starting point for the cases below, which change only the fields they test. Unchanged,
    // it must be accepted, which shows that the refusals come from those changes.
    const DSBUFFERDESC goodSecondary{DSBufferDescSize, 0, 4410, 0, &mono, {}};
    const DSCBUFFERDESC goodCapture{DSCBufferDescSize, 0, 4410, 0, &mono, 0, nullptr};
    struct Case {
        const char* name;
        std::function<std::int64_t(Objects&)> request;
        // Wide enough for both the DirectSound and the waveOut result codes, so one table can
        // compare either.
        std::int64_t expected;
    };
    const Case cases[] = {
        {"sound buffer: no record",
         [](Objects& o) -> std::int64_t {
             SoundRef<IDirectSoundBuffer> buffer;
             return o.output->CreateSoundBuffer(nullptr, buffer, nullptr);
         },
         DSERR_INVALIDPARAM},
        {"sound buffer: record of the wrong size",
         [&](Objects& o) {
             DSBUFFERDESC desc = goodSecondary;
             desc.dwSize = DSBufferDescSize - 4;
             return secondary(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"sound buffer: an outer object",
         [&](Objects& o) -> std::int64_t {
             // Calls directly, because the helper always passes a null outer object.
             SoundRef<IDirectSoundBuffer> buffer;
             return o.output->CreateSoundBuffer(&goodSecondary, buffer, &outerObject);
         },
         DSERR_INVALIDPARAM},
        {"primary buffer with a size",
         [&](Objects& o) {
             return secondary(
                 o, DSBUFFERDESC{DSBufferDescSize, DSBCAPS_PRIMARYBUFFER, 4410, 0, nullptr, {}});
         },
         DSERR_INVALIDPARAM},
        {"primary buffer with a format",
         [&](Objects& o) {
             return secondary(
                 o, DSBUFFERDESC{DSBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, &mono, {}});
         },
         DSERR_INVALIDPARAM},
        {"primary buffer",
         [&](Objects& o) {
             return secondary(
                 o, DSBUFFERDESC{DSBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}});
         },
         DS_OK},
        {"secondary buffer: no format",
         [&](Objects& o) {
             DSBUFFERDESC desc = goodSecondary;
             desc.lpwfxFormat = nullptr;
             return secondary(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"secondary buffer: 8 bits, and no size (the format comes first)",
         [&](Objects& o) {
             // Two things are wrong at once, and each has its own code: DSERR_BADFORMAT here shows
             // that the format is checked before the size.
             DSBUFFERDESC desc = goodSecondary;
             desc.lpwfxFormat = &eightBit;
             desc.dwBufferBytes = 0;
             return secondary(o, desc);
         },
         DSERR_BADFORMAT},
        {"secondary buffer: three channels",
         [&](Objects& o) {
             // The size stays valid for this format, 4410 / 6 = 735 whole frames, so only the
             // channel count can be the reason.
             DSBUFFERDESC desc = goodSecondary;
             desc.lpwfxFormat = &threeChannels;
             return secondary(o, desc);
         },
         DSERR_BADFORMAT},
        {"secondary buffer: half a frame",
         [&](Objects& o) {
             DSBUFFERDESC desc = goodSecondary;
             // 2205 whole frames of 2 bytes and one byte over.
             desc.dwBufferBytes = 4411;
             return secondary(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"secondary buffer: above the largest",
         [&](Objects& o) {
             DSBUFFERDESC desc = goodSecondary;
             // Goes over by one whole 2-byte frame, so with an even limit the size is still a
             // whole number of frames and only the limit refuses it.
             desc.dwBufferBytes = MaxSoundBufferBytes + 2;
             return secondary(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"secondary buffer", [&](Objects& o) { return secondary(o, goodSecondary); }, DS_OK},
        {"capture buffer: no record",
         [](Objects& o) -> std::int64_t {
             SoundRef<IDirectSoundCaptureBuffer> buffer;
             return o.capture->CreateCaptureBuffer(nullptr, buffer, nullptr);
         },
         DSERR_INVALIDPARAM},
        {"capture buffer: record of the wrong size",
         [&](Objects& o) {
             DSCBUFFERDESC desc = goodCapture;
             desc.dwSize = DSBufferDescSize;
             return captureBuffer(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"capture buffer: an outer object",
         [&](Objects& o) -> std::int64_t {
             SoundRef<IDirectSoundCaptureBuffer> buffer;
             return o.capture->CreateCaptureBuffer(&goodCapture, buffer, &outerObject);
         },
         DSERR_INVALIDPARAM},
        {"capture buffer: 8 bits, and half a frame (the format comes first)",
         [&](Objects& o) {
             DSCBUFFERDESC desc = goodCapture;
             desc.lpwfxFormat = &eightBit;
             desc.dwBufferBytes = 4411;
             return captureBuffer(o, desc);
         },
         DSERR_BADFORMAT},
        {"capture buffer: no size",
         [&](Objects& o) {
             DSCBUFFERDESC desc = goodCapture;
             // Zero is a multiple of any frame size, so a whole-frames check alone would let it
             // through.
             desc.dwBufferBytes = 0;
             return captureBuffer(o, desc);
         },
         DSERR_INVALIDPARAM},
        {"capture buffer", [&](Objects& o) { return captureBuffer(o, goodCapture); }, DS_OK},
        {"output caps: no record",
         [](Objects& o) -> std::int64_t { return o.output->GetCaps(nullptr); }, DSERR_INVALIDPARAM},
        {"output caps: record of the wrong size",
         [](Objects& o) -> std::int64_t {
             DSCAPS caps;
             // The size of the capture caps record, put into an output one; the capture case below
             // does the reverse.
             caps.dwSize = DSCCapsSize;
             return o.output->GetCaps(&caps);
         },
         DSERR_INVALIDPARAM},
        {"capture caps: record of the wrong size",
         [](Objects& o) -> std::int64_t {
             DSCCAPS caps;
             caps.dwSize = DSCapsSize;
             return o.capture->GetCaps(&caps);
         },
         DSERR_INVALIDPARAM},
        {"capture buffer caps: no record",
         [](Objects& o) -> std::int64_t { return o.ring->GetCaps(nullptr); }, DSERR_INVALIDPARAM},
        {"capture buffer format: no record",
         [](Objects& o) -> std::int64_t { return o.ring->GetFormat(nullptr, 18, nullptr); },
         DSERR_INVALIDPARAM},
        {"capture buffer status: no status",
         [](Objects& o) -> std::int64_t { return o.ring->GetStatus(nullptr); }, DSERR_INVALIDPARAM},
        {"waveOut: rate 0",
         [](Objects& o) -> std::int64_t {
             HWAVEOUT handle = 0;
             WAVEFORMATEX format = Mono(0);
             return o.sound.waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, 0);
         },
         WAVERR_BADFORMAT},
        {"waveOut: 8 bits",
         [](Objects& o) -> std::int64_t {
             HWAVEOUT handle = 0;
             return o.sound.waveOutOpen(&handle, WAVE_MAPPER, &eightBit, 0, 0, 0);
         },
         WAVERR_BADFORMAT},
        {"waveOut header: unknown handle",
         [](Objects& o) -> std::int64_t {
             WAVEHDR header;
             return o.sound.waveOutPrepareHeader(o.waveOut + 100, &header, sizeof header);
         },
         MMSYSERR_INVALHANDLE},
        {"waveOut header: a length without data",
         [](Objects& o) -> std::int64_t {
             WAVEHDR header;
             header.dwBufferLength = 8;
             return o.sound.waveOutPrepareHeader(o.waveOut, &header, sizeof header);
         },
         MMSYSERR_INVALPARAM},
        {"waveOut unprepare: no header",
         [](Objects& o) -> std::int64_t {
             return o.sound.waveOutUnprepareHeader(o.waveOut, nullptr, 0);
         },
         MMSYSERR_INVALPARAM},
        {"waveOut write: unknown handle, and no header (the handle comes first)",
         [](Objects& o) -> std::int64_t {
             // Handle and header are both bad, so the code returned shows which is looked at
             // first.
             return o.sound.waveOutWrite(o.waveOut + 100, nullptr, 0);
         },
         MMSYSERR_INVALHANDLE},
        {"waveOut write: no header",
         [](Objects& o) -> std::int64_t { return o.sound.waveOutWrite(o.waveOut, nullptr, 0); },
         MMSYSERR_INVALPARAM},
        {"waveOut write: a header unprepared again",
         [](Objects& o) -> std::int64_t {
             // The header is prepared and then unprepared, so the write must go by its present
             // state and not by its having been prepared once. The block is local to this lambda
             // and ends with it, so the refused write must not keep it.
             char block[4] = {};
             WAVEHDR header;
             header.lpData = block;
             header.dwBufferLength = sizeof block;
             EXPECT_EQ(o.sound.waveOutPrepareHeader(o.waveOut, &header, sizeof header),
                       MMSYSERR_NOERROR);
             EXPECT_EQ(o.sound.waveOutUnprepareHeader(o.waveOut, &header, sizeof header),
                       MMSYSERR_NOERROR);
             return o.sound.waveOutWrite(o.waveOut, &header, sizeof header);
         },
         WAVERR_UNPREPARED},
    };

    VirtualSoundSystem virtualSound;
    struct Backend {
        const char* name;
        SoundSystem& sound;
    };
    const Backend backends[] = {{"stream", *sound}, {"virtual", virtualSound}};
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        // Each backend gets its own set of objects, shared by all the cases that follow. A case
        // must therefore leave them usable for the next one.
        Objects objects{b.sound, {}, {}, {}, 0};
        ASSERT_EQ(b.sound.DirectSoundCreate8(nullptr, objects.output, nullptr), DS_OK);
        ASSERT_EQ(b.sound.DirectSoundCaptureCreate8(nullptr, objects.capture, nullptr), DS_OK);
        ASSERT_EQ(objects.capture->CreateCaptureBuffer(&goodCapture, objects.ring, nullptr), DS_OK);
        ASSERT_EQ(b.sound.waveOutOpen(&objects.waveOut, WAVE_MAPPER, &mono, 0, 0, 0),
                  MMSYSERR_NOERROR);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.request(objects), c.expected);
        }
        EXPECT_EQ(b.sound.waveOutClose(objects.waveOut), MMSYSERR_NOERROR);
    }
}

// Every backend lists the primary driver first (no GUID, no module), then each
// device, and stops as soon as the callback says so.
TEST_F(StreamSoundTest, EnumerationGivesThePrimaryDriverFirstAndStopsWhenTold) {
    struct Listing {
        int stopAfter = 0;  // entries taken before the callback says stop; 0: all
        std::vector<std::string> entries;
    };
    const auto take = [](GUID* guid, const char* description, const char* module,
                         void* context) -> int {
        auto& listing = *static_cast<Listing*>(context);
        // Folds the three arguments into one string, so a null GUID and an empty module name show
        // up in the comparison.
        listing.entries.push_back(std::string(guid == nullptr ? "no GUID " : "") + description +
                                  (module[0] == 0 ? " (no module)" : ""));
        // Returns 0, meaning stop, once the count reaches stopAfter: with 1, the first entry gives
        // 1 != 1, which is 0. The count is at least 1 by then, so a stopAfter of 0 never matches
        // and the listing runs to its end.
        return static_cast<int>(listing.entries.size()) != listing.stopAfter;
    };
    VirtualSoundSystem virtualSound;
    virtualSound.SetCaptureDevices({"Built-in Audio", "USB Audio"});
    struct Backend {
        const char* name;
        SoundSystem& sound;
    };
    const Backend backends[] = {{"stream", *sound}, {"virtual", virtualSound}};
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        // A missing callback is an error, not an empty listing.
        EXPECT_EQ(b.sound.DirectSoundCaptureEnumerateA(nullptr, nullptr), DSERR_INVALIDPARAM);
        EXPECT_EQ(b.sound.DirectSoundEnumerateA(nullptr, nullptr), DSERR_INVALIDPARAM);
        for (const int stopAfter : {0, 1, 2}) {
            SCOPED_TRACE(stopAfter);
            Listing listing{stopAfter, {}};
            ASSERT_EQ(b.sound.DirectSoundCaptureEnumerateA(take, &listing), DS_OK);
            std::vector<std::string> expected{"no GUID Primary Sound Capture Driver (no module)",
                                              "Built-in Audio", "USB Audio"};
            // Cuts the full list to the entries taken before the stop: 2 leaves the primary driver
            // and the first input. A value above 3 would pad the list with empty strings instead.
            if (stopAfter != 0) expected.resize(static_cast<std::size_t>(stopAfter));
            EXPECT_EQ(listing.entries, expected);
        }
        Listing outputs;
        ASSERT_EQ(b.sound.DirectSoundEnumerateA(take, &outputs), DS_OK);
        // The primary driver and one output on either backend. The output's own description is not
        // compared.
        ASSERT_EQ(outputs.entries.size(), 2u);
        EXPECT_EQ(outputs.entries[0], "no GUID Primary Sound Driver (no module)");
    }
}

}  // namespace
