// The virtual sound system: configuration, time, failure injection, the
// top-level operations and the waveform output.
#include "audio/virtual/virtual_sound_system.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <iostream>
#include <sstream>

#include "audio/api/device_enumeration.h"
#include "audio/api/wave_out_checks.h"
#include "audio/virtual/virtual_objects.h"

namespace {

// Enumerating and opening must pass the same kind for the same list, because FindDevice recognises
// a device by computing again the GUID that Enumerated gave out.
constexpr int OutputKind = 0;
constexpr int CaptureKind = 1;

// Empty parts are dropped, so "A;;B;" gives A and B. A text that is empty or only semicolons gives
// an empty list, which means no devices at all and not the default ones.
std::vector<std::string> SplitOnSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ';')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The listed devices as the enumeration gives them, each with its stable name
// (VirtualDeviceName).
std::vector<EnumeratedDevice> Enumerated(const VirtualState& state,
                                         const std::vector<std::string>& devices, int kind) {
    std::vector<EnumeratedDevice> enumerated;
    enumerated.reserve(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The GUID and the name both come from position i, so `devices` must be the whole list in
        // its order, not a selection from it.
        enumerated.push_back(
            EnumeratedDevice{state.DeviceGuid(kind, i), devices[i], VirtualDeviceName(devices, i)});
    }
    return enumerated;
}

// The description of the device a GUID names (null: the first); nothing when
// there is none.
std::optional<std::string> FindDevice(const VirtualState& state,
                                      const std::vector<std::string>& devices, int kind,
                                      const GUID* guid) {
    if (devices.empty()) {
        return std::nullopt;
    }
    if (guid == nullptr) {
        return devices.front();
    }
    // The GUID is matched by position, so one kept from before the list was changed may now find a
    // different description or none.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (state.DeviceGuid(kind, i) == *guid) {
            return devices[i];
        }
    }
    return std::nullopt;
}

}  // namespace

std::string VirtualDeviceName(const std::vector<std::string>& descriptions, std::size_t index) {
    // at() throws std::out_of_range for an index past the end, before the iterator arithmetic
    // below could go wrong.
    const std::string& description = descriptions.at(index);
    // Only equal descriptions before this one count, so adding devices at the end changes no
    // existing name. In {"Mic", "Line", "Mic"}, index 0 has none and stays "virtual:Mic", while
    // index 2 has one and becomes "virtual:Mic#2".
    const auto earlier = std::count(descriptions.begin(),
                                    descriptions.begin() + static_cast<std::ptrdiff_t>(index),
                                    description);
    return "virtual:" + description + (earlier == 0 ? "" : "#" + std::to_string(earlier + 1));
}

VirtualSoundSystem::VirtualSoundSystem(TimeMode mode) : state_(std::make_shared<VirtualState>()) {
    state_->mode = mode;
}

VirtualSoundSystem::~VirtualSoundSystem() = default;

// Starts from the state's defaults and overrides only what is set and readable. A bad value is
// reported and its setter is not called, so one mistake does not spoil the other settings.
std::unique_ptr<VirtualSoundSystem> VirtualSoundSystem::FromEnvironment() {
    auto system = std::make_unique<VirtualSoundSystem>(TimeMode::Real);
    if (const char* capture = std::getenv("OSCILLOSCOPE_VIRTUAL_CAPTURE")) {
        system->SetCaptureDevices(SplitOnSemicolons(capture));
    }
    if (const char* output = std::getenv("OSCILLOSCOPE_VIRTUAL_OUTPUT")) {
        system->SetOutputDevices(SplitOnSemicolons(output));
    }
    if (const char* text = std::getenv("OSCILLOSCOPE_VIRTUAL_SIGNAL")) {
        VirtualSignal signal;
        std::string error;
        if (ParseVirtualSignal(text, signal, error)) {
            system->SetSignal(std::move(signal));
        } else {
            std::cerr << "OSCILLOSCOPE_VIRTUAL_SIGNAL: " << error << "; using sine:440:0.5\n";
        }
    }
    // When this text is unreadable SetSecondSignal is not called, so the second channel does not
    // count as chosen.
    if (const char* text = std::getenv("OSCILLOSCOPE_VIRTUAL_SIGNAL2")) {
        VirtualSignal signal;
        std::string error;
        if (ParseVirtualSignal(text, signal, error)) {
            system->SetSecondSignal(std::move(signal));
        } else {
            std::cerr << "OSCILLOSCOPE_VIRTUAL_SIGNAL2: " << error
                      << "; using the first channel's tone at 90 degrees and half its amplitude\n";
        }
    }
    if (const char* text = std::getenv("OSCILLOSCOPE_VIRTUAL_CHANNELS")) {
        const std::string channels = text;
        // The text must match exactly: "02" or "2 " is reported like any other wrong value.
        if (channels == "1" || channels == "2") {
            system->SetCaptureChannels(channels == "1" ? 1 : 2);
        } else {
            std::cerr << "OSCILLOSCOPE_VIRTUAL_CHANNELS: \"" << channels
                      << "\" is neither 1 nor 2; using 2\n";
        }
    }
    return system;
}

void VirtualSoundSystem::SetCaptureDevices(std::vector<std::string> descriptions) {
    state_->captureDevices = std::move(descriptions);
}

void VirtualSoundSystem::SetOutputDevices(std::vector<std::string> descriptions) {
    state_->outputDevices = std::move(descriptions);
}

void VirtualSoundSystem::SetSignal(VirtualSignal signal) {
    state_->signal = std::move(signal);
}

void VirtualSoundSystem::SetSecondSignal(VirtualSignal signal) {
    state_->signal2 = std::move(signal);
    // The flag tells a chosen signal from the state's initial one. No method of this class clears
    // it, so a later SetSignal does not bring the derived second channel back.
    state_->signal2Chosen = true;
}

void VirtualSoundSystem::SetCaptureChannels(int channels) {
    // 0 and negative counts become 1, and 5 becomes 2.
    const int count = std::clamp(channels, 1, 2);
    // Only the step from two channels to one loses captures; repeating the current count or going
    // up to two disturbs nothing. The `true` limits the loss to two-channel captures.
    if (count < state_->captureChannels) {
        state_->LoseCaptures(DSERR_NODRIVER, true);
    }
    state_->captureChannels = count;
}

// Hands out the state's own structure, so changes through the reference need no further call. The
// reference must not be used once the state is gone.
DSCAPS& VirtualSoundSystem::OutputCaps() {
    return state_->outputCaps;
}

void VirtualSoundSystem::SetRateRange(DWORD minimum, DWORD maximum) {
    state_->minimumRate = minimum;
    state_->maximumRate = maximum;
}

void VirtualSoundSystem::SetCaptureBursts(std::uint32_t burstMicroseconds,
                                          std::uint32_t jitterMicroseconds) {
    // Widened before multiplying: 5,000,000 microseconds are 5,000,000,000 nanoseconds, more than
    // 32 bits hold.
    state_->captureBurstNanoseconds = std::uint64_t{burstMicroseconds} * 1000u;
    state_->captureJitterNanoseconds = std::uint64_t{jitterMicroseconds} * 1000u;
}

void VirtualSoundSystem::AdvanceMilliseconds(std::uint32_t milliseconds) {
    AdvanceNanoseconds(std::uint64_t{milliseconds} * 1'000'000u);
}

void VirtualSoundSystem::AdvanceNanoseconds(std::uint64_t nanoseconds) {
    // Only the counter moves here. What has been played by then is worked out when Played() asks
    // for it.
    state_->steppedNanoseconds += nanoseconds;
}

void VirtualSoundSystem::AdvanceFrames(std::uint32_t frames, std::uint32_t rate) {
    // A rate of 0 has no frame grid and would be a division by zero below; time stays where it is.
    if (rate == 0) {
        return;
    }
    // The time of the frame `frames` grid steps after the last one taken so far.
    const auto now = static_cast<unsigned __int128>(state_->steppedNanoseconds);
    // Counts the whole frames from time 0 until now. The product needs 128 bits: at 44100 Hz it
    // would outgrow 64 bits after about 4.8 days of stepped time.
    const unsigned __int128 taken = now * rate / 1'000'000'000u;
    // Rounds up, because a time rounded down falls just short of the frame. At 22050 Hz frame 1 is
    // due at 45351.47 ns: 45351 would still count 0 frames, 45352 counts 1. Working from the grid
    // and not from the last step keeps the rounding from adding up: frame 2 lands on 90703, and
    // 441 frames from 0 on exactly 20,000,000.
    const unsigned __int128 target = ((taken + frames) * 1'000'000'000u + rate - 1) / rate;
    state_->steppedNanoseconds = static_cast<std::uint64_t>(target);
}

void VirtualSoundSystem::SetCaptureDevicesPresent(bool present) {
    // Captures are lost only on the change from present to away, so repeating the call does not
    // fail them again.
    if (!present && !state_->captureAway) {
        state_->LoseCaptures(DSERR_NODRIVER);
    }
    state_->captureAway = !present;
}

void VirtualSoundSystem::SetOutputDevicesPresent(bool present) {
    if (!present) {
        state_->EndPlays();
    }
    // Open waveOut handles survive this. waveOutWrite turns them away with MMSYSERR_NODRIVER while
    // the flag is set, and they work again when the outputs return.
    state_->outputAway = !present;
}

void VirtualSoundSystem::SetServerPresent(bool present) {
    SetCaptureDevicesPresent(present);
    SetOutputDevicesPresent(present);
}

void VirtualSoundSystem::SetServerAnswering(bool answering) {
    // Acts only when the server falls silent, not on repeated calls. The flag is separate from the
    // two away flags, so answering again does not bring back devices that were taken away.
    if (!answering && !state_->serverSilent) {
        state_->LoseCaptures(DSERR_NORESPONSE);
        state_->EndPlays();
    }
    state_->serverSilent = !answering;
}

void VirtualSoundSystem::FailOperation(VirtualOp op, HRESULT code, int times) {
    // 0 removes the rule for this operation. Any other count replaces an earlier rule together
    // with whatever calls it had left.
    if (times == 0) {
        state_->failures.erase(op);
        return;
    }
    state_->failures[op] = VirtualState::Failure{code, times};
}

void VirtualSoundSystem::ClearFailures() {
    // Call counts are kept; only the forced results go.
    state_->failures.clear();
}

int VirtualSoundSystem::CallCount(VirtualOp op) const {
    // A lookup with find adds no entry, which a const method could not do, and an operation never
    // called reports 0.
    const auto found = state_->calls.find(op);
    return found == state_->calls.end() ? 0 : found->second;
}

const std::vector<PlayedSound>& VirtualSoundSystem::Played() {
    // bytesPlayed is only as current as the last update, so call this again after moving time and
    // do not rely on a reference kept from before.
    state_->UpdatePlays();
    return state_->played;
}

const std::vector<std::string>& VirtualSoundSystem::FreedObjects() const {
    return state_->freed;
}

int VirtualSoundSystem::LiveObjects() const {
    return state_->live;
}

HRESULT VirtualSoundSystem::DirectSoundCreate8(const GUID* guid,
                                               SoundRef<IDirectSound8>& soundDevice, void* outer) {
    // Cleared before anything can fail, so every error leaves the caller with an empty reference.
    // It also lets go of a device the caller passed in, even if the call then fails.
    soundDevice.reset();
    // Comes before the argument checks, so that calls with bad arguments are counted too and a
    // forced failure takes precedence over them.
    if (const HRESULT forced = state_->Check(VirtualOp::SoundCreate); forced != DS_OK) {
        return forced;
    }
    if (outer != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::optional<std::string> device =
        FindDevice(*state_, state_->ListedOutputDevices(), OutputKind, guid);
    if (!device) {
        return DSERR_NODRIVER;
    }
    // The device gets its own copy of the description, which FindDevice returned by value.
    soundDevice = SoundRef<IDirectSound8>(new VirtualSoundDevice(state_, std::move(*device)));
    return DS_OK;
}

HRESULT VirtualSoundSystem::DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
    // There is no VirtualOp for enumeration, so it can be neither counted nor forced to fail.
    return EnumerateSoundDevices(PrimarySoundDriverName,
                                 Enumerated(*state_, state_->ListedOutputDevices(), OutputKind),
                                 callback, context);
}

HRESULT VirtualSoundSystem::DirectSoundCaptureCreate8(const GUID* guid,
                                                      SoundRef<IDirectSoundCapture8>& captureDevice,
                                                      void* outer) {
    captureDevice.reset();
    if (const HRESULT forced = state_->Check(VirtualOp::CaptureCreate); forced != DS_OK) {
        return forced;
    }
    if (outer != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Only whether a device was found matters; its description is dropped. A null GUID therefore
    // succeeds as soon as one capture device is listed.
    if (!FindDevice(*state_, state_->ListedCaptureDevices(), CaptureKind, guid)) {
        return DSERR_NODRIVER;
    }
    captureDevice = SoundRef<IDirectSoundCapture8>(new VirtualCaptureDevice(state_));
    return DS_OK;
}

HRESULT VirtualSoundSystem::DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback,
                                                         void* context) {
    return EnumerateSoundDevices(PrimaryCaptureDriverName,
                                 Enumerated(*state_, state_->ListedCaptureDevices(), CaptureKind),
                                 callback, context);
}

MMRESULT VirtualSoundSystem::waveOutOpen(HWAVEOUT* output, DWORD deviceId,
                                         const WAVEFORMATEX* format, std::uintptr_t, std::uintptr_t,
                                         DWORD) {
    // The forced HRESULT has no place in an MMRESULT, so whatever code the test chose arrives as
    // MMSYSERR_ERROR. The other waveOut calls that can be forced do the same.
    if (state_->Check(VirtualOp::WaveOutOpen) != DS_OK) {
        return MMSYSERR_ERROR;
    }
    if (output == nullptr || format == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (state_->ListedOutputDevices().empty()) {
        return MMSYSERR_NODRIVER;
    }
    // WAVE_MAPPER is the largest DWORD and would fail the range test, so it is let through first.
    // With two outputs the valid ids are 0 and 1.
    if (deviceId != WAVE_MAPPER && deviceId >= state_->outputDevices.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    // The lower limit is 1 and not minimumRate, so of the range set by SetRateRange only the
    // maximum applies to waveOut.
    if (const MMRESULT checked = CheckWaveOutFormat(*format, 1, state_->maximumRate);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    *output = state_->nextWaveOut++;
    const std::vector<std::string>& outputs = state_->ListedOutputDevices();
    // The entry holds copies of the format and the description, so the caller's structure may go
    // away and later changes to the device list do not affect an open handle. WAVE_MAPPER stands
    // for the first output.
    state_->waveOuts[*output] =
        VirtualState::WaveOut{*format, deviceId == WAVE_MAPPER ? outputs.front() : outputs[deviceId]};
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualSoundSystem::waveOutPrepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) {
    if (state_->Check(VirtualOp::WaveOutPrepareHeader) != DS_OK) {
        return MMSYSERR_ERROR;
    }
    return PrepareWaveHeader(state_->waveOuts.contains(output), header);
}

MMRESULT VirtualSoundSystem::waveOutUnprepareHeader(HWAVEOUT output, WAVEHDR* header, DWORD) {
    // Unlike preparing, this has no VirtualOp, so a test cannot make it fail; the result depends
    // only on the handle and the header.
    return UnprepareWaveHeader(state_->waveOuts.contains(output), header);
}

MMRESULT VirtualSoundSystem::waveOutWrite(HWAVEOUT output, WAVEHDR* header, DWORD) {
    if (state_->Check(VirtualOp::WaveOutWrite) != DS_OK) {
        return MMSYSERR_ERROR;
    }
    const auto found = state_->waveOuts.find(output);
    // Must come before `found` and `header` are dereferenced below, since it is what rejects an
    // unknown handle.
    if (const MMRESULT checked = CheckWaveHeaderWrite(found != state_->waveOuts.end(), header);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    // Tested before outputAway, so a server that is both silent and away gives MMSYSERR_ERROR.
    if (state_->serverSilent) {
        return MMSYSERR_ERROR;
    }
    if (state_->outputAway) {
        return MMSYSERR_NODRIVER;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
    // The block's bytes are copied, and the address of the handle's entry marks the sound as
    // belonging to this handle, which is how waveOutReset finds it again.
    state_->StartPlay(PlayedSound::Source::WaveOut, found->second.format,
                      std::vector<std::uint8_t>(bytes, bytes + header->dwBufferLength),
                      &found->second, found->second.device);
    // The block is done at once because its bytes have been copied: the caller may reuse the
    // memory although the sound goes on playing in virtual time.
    header->dwFlags |= WHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualSoundSystem::waveOutReset(HWAVEOUT output) {
    const auto found = state_->waveOuts.find(output);
    if (found == state_->waveOuts.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    // Stops the sounds of this handle only. The handle stays open and can be written to again.
    state_->StopPlays(&found->second);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualSoundSystem::waveOutClose(HWAVEOUT output) {
    const auto found = state_->waveOuts.find(output);
    if (found == state_->waveOuts.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    // Has to happen before the erase, because the entry's address identifies its sounds. Left in
    // place it would dangle, and a handle opened later at the same address could be taken for
    // their owner.
    state_->ForgetOwner(&found->second);
    state_->waveOuts.erase(found);
    return MMSYSERR_NOERROR;
}
