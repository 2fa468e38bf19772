/*
 * Finds devices in a backend's lists and opens sound devices, capture devices and waveform outputs
 * on them. Enumeration gives out GUIDs computed from device ids, and creation computes them again
 * to find the match, so no table of GUIDs is kept. Waveform outputs are play streams held in a map
 * under number handles; each waveform call looks its handle up there. The calls that need the
 * device lists first wait, once per sound system, for the backend to have them.
 */
#include "audio/stream/stream_sound_system.h"

#include <map>
#include <optional>
#include <vector>

#include "audio/api/device_enumeration.h"
#include "audio/api/wave_out_checks.h"
#include "audio/stream/stream_objects.h"

GUID GuidOfDevice(const StreamDevice& device) {
    // Two 64-bit FNV-1a hashes of the id with different starting values: the same
    // id gives the same GUID in every run, different ids practically never meet.
    GUID guid;
    std::uint64_t first = 0xcbf29ce484222325ull;
    std::uint64_t second = 0x84222325cbf29ce4ull;
    for (const char c : device.id) {
        // Without the cast, a char with its high bit set would be sign-extended on platforms where
        // char is signed, and the same id would give another GUID there.
        const auto byte = static_cast<std::uint8_t>(c);
        first = (first ^ byte) * 0x100000001b3ull;
        second = (second ^ byte) * 0x100000001b3ull;
        // Multiplication carries a change only towards higher bits; this shift brings high bits
        // back down, and doing so in one hash only makes the two halves mix differently.
        second ^= second >> 29;
    }
    // Lowest byte first by shifting, whatever the byte order of the machine: first fills Bytes 0
    // to 7 and second fills 8 to 15.
    for (std::size_t i = 0; i < 8; ++i) {
        guid.Bytes[i] = static_cast<std::uint8_t>(first >> (8 * i));
        guid.Bytes[i + 8] = static_cast<std::uint8_t>(second >> (8 * i));
    }
    return guid;
}

namespace {

// The device a GUID names among `devices`, or the default one for a null GUID.
std::optional<StreamDevice> FindDevice(const std::vector<StreamDevice>& devices,
                                       const std::optional<StreamDevice>& fallback,
                                       const GUID* guid) {
    // The fallback may itself be empty when there is no default device; callers treat that like an
    // unknown GUID and answer that there is no driver.
    if (guid == nullptr) {
        return fallback;
    }
    for (const StreamDevice& device : devices) {
        if (GuidOfDevice(device) == *guid) {
            return device;
        }
    }
    return std::nullopt;
}

// The server's devices as the enumeration gives them: the module is the server's name.
std::vector<EnumeratedDevice> Enumerated(const std::vector<StreamDevice>& devices) {
    std::vector<EnumeratedDevice> enumerated;
    enumerated.reserve(devices.size());
    for (const StreamDevice& device : devices) {
        enumerated.push_back(EnumeratedDevice{GuidOfDevice(device), device.description, device.id});
    }
    return enumerated;
}

class StreamSoundSystem final : public SoundSystem {
  public:
    explicit StreamSoundSystem(std::shared_ptr<StreamBackend> backend)
        : backend_(std::move(backend)) {}
    // Ends the open waveform streams while the reference to the backend is still held.
    ~StreamSoundSystem() override { outputs_.clear(); }

    HRESULT DirectSoundCreate8(const GUID* guid, SoundRef<IDirectSound8>& soundDevice,
                               void* outer) override {
        // Emptied before the checks, so a failed call leaves no old device with the caller.
        soundDevice.reset();
        if (outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        EnsureDeviceLists();
        std::optional<StreamDevice> device =
            FindDevice(backend_->Outputs(), backend_->DefaultOutput(), guid);
        if (!device) {
            return DSERR_NODRIVER;
        }
        soundDevice = SoundRef<IDirectSound8>(NewStreamSoundDevice(backend_, std::move(*device)));
        return DS_OK;
    }
    HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        EnsureDeviceLists();
        return EnumerateSoundDevices(PrimarySoundDriverName, Enumerated(backend_->Outputs()),
                                     callback, context);
    }
    HRESULT DirectSoundCaptureCreate8(const GUID* guid,
                                      SoundRef<IDirectSoundCapture8>& captureDevice,
                                      void* outer) override {
        captureDevice.reset();
        if (outer != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        EnsureDeviceLists();
        std::optional<StreamDevice> device =
            FindDevice(backend_->Inputs(), backend_->DefaultInput(), guid);
        if (!device) {
            return DSERR_NODRIVER;
        }
        captureDevice =
            SoundRef<IDirectSoundCapture8>(NewStreamCaptureDevice(backend_, std::move(*device)));
        return DS_OK;
    }
    HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, void* context) override {
        EnsureDeviceLists();
        return EnumerateSoundDevices(PrimaryCaptureDriverName, Enumerated(backend_->Inputs()),
                                     callback, context);
    }

    // deviceId is an index into the current output list: with three devices 0 to 2 are accepted
    // and 3 is a bad id. The callback, its context and the flags are ignored, so a caller gets no
    // messages about its blocks.
    MMRESULT waveOutOpen(HWAVEOUT* output, DWORD deviceId, const WAVEFORMATEX* format,
                         std::uintptr_t, std::uintptr_t, DWORD) override {
        if (output == nullptr || format == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        EnsureDeviceLists();
        const std::vector<StreamDevice> devices = backend_->Outputs();
        std::optional<StreamDevice> device = backend_->DefaultOutput();
        // WAVE_MAPPER is tested before the range because its value lies beyond any real index; it
        // keeps the default output chosen above.
        if (deviceId != WAVE_MAPPER) {
            if (deviceId >= devices.size()) {
                return MMSYSERR_BADDEVICEID;
            }
            device = devices[deviceId];
        }
        if (!device) {
            return MMSYSERR_NODRIVER;
        }
        if (const MMRESULT checked =
                CheckWaveOutFormat(*format, device->minimumRate, device->maximumRate);
            checked != MMSYSERR_NOERROR) {
            return checked;
        }
        // Handles count upwards from 1 and closing does not give a number back, so a handle kept
        // after waveOutClose finds no entry rather than a newer stream.
        const HWAVEOUT handle = nextOutput_++;
        outputs_[handle] = backend_->NewPlay(*device, *format, std::make_shared<PlayProgress>());
        *output = handle;
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        return PrepareWaveHeader(outputs_.contains(output), header);
    }
    MMRESULT waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        return UnprepareWaveHeader(outputs_.contains(output), header);
    }
    MMRESULT waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD) override {
        const auto found = outputs_.find(output);
        // A missing handle is refused here, so found->second can be used below.
        if (const MMRESULT checked = CheckWaveHeaderWrite(found != outputs_.end(), header);
            checked != MMSYSERR_NOERROR) {
            return checked;
        }
        // An empty block has nothing to play and is finished at once, without reaching the stream.
        if (header->dwBufferLength == 0) {
            header->dwFlags |= WHDR_DONE;
            return MMSYSERR_NOERROR;
        }
        // The stream takes its own copy, so the caller may reuse or release its memory as soon as
        // this returns.
        std::vector<char> copy(header->lpData, header->lpData + header->dwBufferLength);
        const bool queued = found->second->Queue(nullptr, header->dwBufferLength, std::move(copy));
        // Set because the caller's block is no longer needed, not because the sound has been
        // heard: the copy may still be waiting to play.
        header->dwFlags |= WHDR_DONE;
        return queued ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    MMRESULT waveOutReset(HWAVEOUT output) override {
        const auto found = outputs_.find(output);
        if (found == outputs_.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        // Stops the sound but keeps the stream in the map, so the handle stays valid for further
        // writes.
        found->second->Stop();
        return MMSYSERR_NOERROR;
    }
    MMRESULT waveOutClose(HWAVEOUT output) override {
        const auto found = outputs_.find(output);
        if (found == outputs_.end()) {
            return MMSYSERR_INVALHANDLE;
        }
        // Erasing the entry destroys the stream, also when sound is still queued; the call does
        // not refuse because of blocks left to play.
        outputs_.erase(found);
        return MMSYSERR_NOERROR;
    }

  private:
    // Deferred to the first call that needs a list, so creating the sound system does not wait.
    // The flag records that the wait has been made; the lists themselves are read from the backend
    // again on each call, so later changes show.
    void EnsureDeviceLists() {
        if (!listsReady_) {
            backend_->WaitForDevices();
            listsReady_ = true;
        }
    }

    std::shared_ptr<StreamBackend> backend_;
    bool listsReady_ = false;
    // Sole owner of the waveform streams; declared after backend_, so it is also destroyed before
    // it.
    std::map<HWAVEOUT, std::unique_ptr<PlayStream>> outputs_;
    HWAVEOUT nextOutput_ = 1;
};

}  // namespace

std::unique_ptr<SoundSystem> CreateStreamSoundSystem(std::shared_ptr<StreamBackend> backend) {
    return std::make_unique<StreamSoundSystem>(std::move(backend));
}
