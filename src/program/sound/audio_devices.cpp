/*
 * Finds, opens and releases the sound devices, and prepares the formats and buffers for capture
 * and playback. Enumeration callbacks turn the system's devices into lists, from which a device is
 * picked by stable name, then by description, and for inputs finally by a search text. Everything
 * opened is stored in one AudioDevices, which later calls read: the capture buffer needs the
 * capture device, and the playback format needs the primary buffer. Most failures are reported
 * through a result code, and the opening functions stop at the first step that fails.
 */
#include "program/sound/audio_devices.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>

#include "support/services.h"
#include "support/short_string.h"

namespace {

// A mono 16-bit PCM format at `rate`.
void FillMonoFormat(WAVEFORMATEX& format, std::int32_t rate) {
    // The block size has to be set before the byte rate that is computed from it: at 44100 Hz they
    // are 2 bytes and 88200 bytes a second. cbSize is left to the callers.
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>((format.wBitsPerSample / 8) * format.nChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
}

// Round(rate x seconds) frames of `format`, in bytes. The product is formed in
// extended precision: 22050 x 0.13 (the double nearest 0.13) is a hair above
// 2866.5 and gives 2867 frames, where double arithmetic would land on 2866.5 and
// round to 2866. A product that is negative, not a number or too large for a
// buffer gives 0 bytes, which every buffer creation refuses.
DWORD BufferBytes(const WAVEFORMATEX& format, double seconds) {
    const long double frames = std::nearbyintl(static_cast<long double>(format.nSamplesPerSec) *
                                               static_cast<long double>(seconds));
    // nBlockAlign is a whole frame's bytes, all channels included.
    const long double bytes = frames * format.nBlockAlign;
    // Written as a negated comparison so that not-a-number fails it too. The upper limit is the
    // largest DWORD, which keeps the conversion below in range. As an example, half a second of
    // 44100 Hz stereo is 22050 frames of 4 bytes, or 88200 bytes.
    if (!(bytes >= 0.0L) || bytes > 4294967295.0L) {
        return 0;
    }
    return static_cast<DWORD>(frames) * format.nBlockAlign;
}

// The first device whose description contains `text` (case-sensitive) stops the
// enumeration with its GUID and description, cut to 255 characters (the audio
// server's descriptions are UTF-8); the primary driver entry is skipped.
int TakeMatchingDevice(GUID* guid, const char* description, const char* text, GUID& chosenGuid,
                       std::string& chosenName) {
    // Returning 1 asks for the next device and 0 ends the enumeration. The primary driver entry is
    // the one without a GUID.
    if (guid == nullptr || description == nullptr) {
        return 1;
    }
    if (std::strstr(description, text) == nullptr) {
        return 1;
    }
    chosenGuid = *guid;
    chosenName = CutCharacters(description, MaxDeviceNameLength);
    return 0;
}

// The enumeration into a list: every device after the primary driver entry.
int CollectDevice(GUID* guid, const char* description, const char* module, void* context) {
    // Copies the texts and the GUID into the entry, since the pointers need not outlive the
    // callback. A missing module becomes an empty name.
    if (guid != nullptr && description != nullptr) {
        static_cast<std::vector<SoundDeviceEntry>*>(context)->push_back(
            SoundDeviceEntry{*guid, description, module != nullptr ? module : ""});
    }
    return 1;
}

// Lower-cases ASCII letters and, in UTF-8, the Latin-1 capitals U+00C0..U+00DE
// (but the multiplication sign): enough for the descriptions audio servers give.
std::string FoldCase(const std::string& text) {
    std::string folded = text;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto byte = static_cast<unsigned char>(folded[i]);
        if (byte >= 'A' && byte <= 'Z') {
            folded[i] = static_cast<char>(byte + 32);
        } else if (byte == 0xC3 && i + 1 < folded.size()) {
            // The second byte decides the letter: C3 84 (Ä) becomes C3 A4 (ä). The range ends at
            // 9E because 9F is ß, already a small letter.
            const auto next = static_cast<unsigned char>(folded[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                folded[i + 1] = static_cast<char>(next + 32);
            }
            // Steps over the second byte, so it is not examined as a character of its own.
            ++i;
        }
    }
    return folded;
}

// The chosen device: the one with its stable name, else (the server may name a
// device anew, e.g. after a reboot) the first with its description; none when no
// device was chosen.
const SoundDeviceEntry* FindChosen(const std::vector<SoundDeviceEntry>& listed,
                                   const std::string& name, const std::string& description) {
    // A remembered description without a name doesn't count as a choice. The names are searched
    // through the whole list before any description, so that of two devices described alike the
    // right one wins. The result points into the caller's list and is valid only as long as that
    // list is.
    if (name.empty()) return nullptr;
    for (const SoundDeviceEntry& entry : listed) {
        if (entry.Name == name) return &entry;
    }
    for (const SoundDeviceEntry& entry : listed) {
        if (!description.empty() && entry.Description == description) return &entry;
    }
    return nullptr;
}

}  // namespace

std::vector<SoundDeviceEntry> ListCaptureDevices(SoundSystem& system) {
    std::vector<SoundDeviceEntry> devices;
    system.DirectSoundCaptureEnumerateA(CollectDevice, &devices);
    return devices;
}

std::vector<SoundDeviceEntry> ListOutputDevices(SoundSystem& system) {
    std::vector<SoundDeviceEntry> devices;
    system.DirectSoundEnumerateA(CollectDevice, &devices);
    return devices;
}

// Both sides are folded when case is ignored, so "MIKRO" is found in "Mikrofon".
bool DescriptionContains(const std::string& description, const std::string& text,
                         bool ignoreCase) {
    if (!ignoreCase) return description.find(text) != std::string::npos;
    return FoldCase(description).find(FoldCase(text)) != std::string::npos;
}

// Uses the device's position in the output list, counted without the primary entry, as its
// wave-out number: the third device gives 2. With no module name, or one that is no longer listed,
// the system's default mapper is used.
DWORD WaveOutDeviceId(const AudioDevices& devices, SoundSystem& system) {
    if (devices.OutputDeviceModule.empty()) return WAVE_MAPPER;
    const std::vector<SoundDeviceEntry> outputs = ListOutputDevices(system);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].Name == devices.OutputDeviceModule) return static_cast<DWORD>(i);
    }
    return WAVE_MAPPER;
}

AudioDevices::~AudioDevices() {
    ReleaseSoundObjects(*this);
}

// Each step stores its code in result and the function leaves at the first failure, so the device
// name, GUID and module are updated only after the device, its primary buffer and its capabilities
// have all been obtained.
void OpenOutputDevice(AudioDevices& devices, SoundSystem& system, HWND window, HRESULT& result) {
    std::optional<SoundDeviceEntry> chosen;
    const std::vector<SoundDeviceEntry> outputs = ListOutputDevices(system);
    if (const SoundDeviceEntry* found =
            FindChosen(outputs, devices.ChosenOutputName, devices.ChosenOutputDescription)) {
        // Copied out of the list, because the entry is needed again after the device has been
        // opened.
        chosen = *found;
    }
    // A null GUID asks for the system's default output, used when nothing was chosen or the choice
    // is gone.
    result = system.DirectSoundCreate8(chosen ? &chosen->Guid : nullptr, devices.SoundDevice,
                                       nullptr);
    if (result != DS_OK) {
        return;
    }
    result = devices.SoundDevice->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (result != DS_OK) {
        return;
    }
    devices.PrimaryBufferDesc = DSBUFFERDESC{};
    devices.PrimaryBufferDesc.dwSize = DSBufferDescSize;
    devices.PrimaryBufferDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    result = devices.SoundDevice->CreateSoundBuffer(&devices.PrimaryBufferDesc,
                                                    devices.PrimaryBuffer, nullptr);
    if (result != DS_OK) {
        return;
    }
    devices.OutputCaps.dwSize = DSCapsSize;
    result = devices.SoundDevice->GetCaps(&devices.OutputCaps);
    if (result != DS_OK) {
        return;
    }
    if (chosen) {
        devices.OutputDeviceGuid = chosen->Guid;
        devices.OutputDeviceName = CutCharacters(chosen->Description, MaxDeviceNameLength);
        devices.OutputDeviceModule = chosen->Name;
    } else {
        // Takes the GUID and name of the first device described with "Audio". The module stays
        // empty, which WaveOutDeviceId reads as the default output.
        system.DirectSoundEnumerateA(OutputEnumCallback, &devices);
        devices.OutputDeviceModule.clear();
    }
    const DWORD mixing = devices.OutputCaps.dwMaxHwMixingAllBuffers;
    // Keeps the count one below what the hardware can mix: with 2 buffers wanted and 2 available
    // it becomes 1, and with 3 available it stays 2. A reported 0 or 1 is ignored, so the count
    // never drops to zero here.
    if (1 < mixing && mixing <= static_cast<DWORD>(devices.BufferCount)) {
        devices.BufferCount = static_cast<std::int32_t>(mixing) - 1;
    }
}

// A remembered device takes precedence over the search text. The descriptions are gathered only
// while searching by text, so after a failure they list every input for the report, and with a
// remembered device found they are empty.
bool ChooseCaptureDevice(AudioDevices& devices, SoundSystem& system) {
    const std::vector<SoundDeviceEntry> inputs = ListCaptureDevices(system);
    devices.CaptureDescriptions.clear();
    const SoundDeviceEntry* taken =
        FindChosen(inputs, devices.ChosenCaptureName, devices.ChosenCaptureDescription);
    for (const SoundDeviceEntry& entry : inputs) {
        if (taken != nullptr) break;
        devices.CaptureDescriptions.push_back(entry.Description);
        if (DescriptionContains(entry.Description, devices.CaptureDescriptionText,
                                devices.CaptureTextIgnoresCase)) {
            taken = &entry;
        }
    }
    if (taken == nullptr) return false;
    // Copied while the list that the entry belongs to still exists.
    devices.CaptureDeviceGuid = taken->Guid;
    devices.CaptureDeviceName = CutCharacters(taken->Description, MaxDeviceNameLength);
    devices.CaptureDeviceModule = taken->Name;
    return true;
}

HRESULT OpenChosenCaptureDevice(AudioDevices& devices, SoundSystem& system) {
    const HRESULT result = system.DirectSoundCaptureCreate8(&devices.CaptureDeviceGuid,
                                                            devices.CaptureDevice, nullptr);
    if (result != DS_OK) {
        return result;
    }
    devices.CaptureCaps = DSCCAPS{};
    devices.CaptureCaps.dwSize = DSCCapsSize;
    // The capabilities' code goes to LastResult, while the caller gets the code of the opening; a
    // device that opens but won't describe itself still counts as opened.
    devices.LastResult = devices.CaptureDevice->GetCaps(&devices.CaptureCaps);
    return result;
}

// Only the lack of a matching input sets startFailed. A matching input that cannot be opened is
// reported through result alone.
void OpenCaptureDevice(AudioDevices& devices, SoundSystem& system, Dialogs& dialogs,
                       bool& startFailed, HRESULT& result) {
    if (!ChooseCaptureDevice(devices, system)) {
        std::cerr << MissingMicrophoneReport(devices.CaptureDescriptionText,
                                             devices.CaptureDescriptions)
                  << std::flush;
        dialogs.ShowMessage("cannot find a microphone");
        startFailed = true;
        return;
    }
    result = OpenChosenCaptureDevice(devices, system);
}

// Keeps two formats: CaptureRingFormat describes the ring as the device fills it, CaptureFormat
// the single channel the program keeps. They differ only for a two-channel ring. Without a capture
// device it returns with result untouched.
void OpenCaptureBuffer(AudioDevices& devices, std::int32_t sampleRate, HRESULT& result,
                       double seconds, CaptureRingKind ring) {
    if (!devices.CaptureDevice) {
        return;
    }
    devices.CaptureFormat = WAVEFORMATEX{};
    FillMonoFormat(devices.CaptureFormat, sampleRate);
    devices.CaptureFormat.cbSize = 18;
    devices.CaptureRingFormat = devices.CaptureFormat;
    const bool twoChannels = ring == CaptureRingKind::TwoChannel;
    if (twoChannels) {
        WAVEFORMATEX& format = devices.CaptureRingFormat;
        format.nChannels = 2;
        // Two channels double both derived values: at 44100 Hz a frame has 4 bytes and a second
        // 176400.
        format.nBlockAlign = static_cast<WORD>((format.wBitsPerSample / 8) * format.nChannels);
        format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    }
    // A mono ring is made in CaptureFormat itself.
    WAVEFORMATEX& ringFormat = twoChannels ? devices.CaptureRingFormat : devices.CaptureFormat;

    devices.CaptureBufferDesc = DSCBUFFERDESC{};
    devices.CaptureBufferDesc.dwSize = DSCBufferDescSize;
    devices.CaptureBufferDesc.dwFlags =
        DSCBCAPS_WAVEMAPPED | (ring == CaptureRingKind::FirstChannel ? DSCBCAPS_FIRSTCHANNEL : 0u);
    devices.CaptureBufferDesc.dwBufferBytes = BufferBytes(ringFormat, seconds);
    devices.CaptureBufferDesc.lpwfxFormat = &ringFormat;

    result = devices.CaptureDevice->CreateCaptureBuffer(&devices.CaptureBufferDesc,
                                                        devices.CaptureBuffer, nullptr);
    if (result != DS_OK) {
        return;
    }
    // Overwrites the requested format with the one reported by the buffer, so the rate used from
    // here on is the buffer's, not necessarily the requested one. The other format is brought into
    // line before the code is checked.
    result = devices.CaptureBuffer->GetFormat(&ringFormat, WaveFormatBytes, nullptr);
    if (twoChannels) {
        // The samples the program keeps are one channel's, at the ring's rate.
        FillMonoFormat(devices.CaptureFormat,
                       static_cast<std::int32_t>(devices.CaptureRingFormat.nSamplesPerSec));
    } else {
        devices.CaptureRingFormat = devices.CaptureFormat;
    }
    if (result != DS_OK) {
        return;
    }
    devices.CaptureBufferCaps = DSCBCAPS{};
    devices.CaptureBufferCaps.dwSize = DSCBCapsSize;
    result = devices.CaptureBuffer->GetCaps(&devices.CaptureBufferCaps);
}

// The playback format is filled in even when there is no primary buffer, but the buffer list is
// then left as it was. Two seconds recorded at 22050 Hz need 88200 bytes.
void SetUpPlaybackFormat(AudioDevices& devices, std::int32_t sampleRate, double recordedSeconds,
                         HRESULT& result) {
    FillMonoFormat(devices.PlaybackFormat, sampleRate);
    devices.PlaybackFormat.cbSize = 0;
    if (!devices.PrimaryBuffer) {
        return;
    }
    result = devices.PrimaryBuffer->SetFormat(&devices.PlaybackFormat);
    if (result != DS_OK) {
        return;
    }
    devices.PlaybackBufferDesc = DSBUFFERDESC{};
    devices.PlaybackBufferDesc.dwSize = DSBufferDescSize;
    devices.PlaybackBufferDesc.dwFlags = DSBCAPS_STATIC;
    devices.PlaybackBufferDesc.dwBufferBytes = BufferBytes(devices.PlaybackFormat, recordedSeconds);
    devices.PlaybackBufferDesc.lpwfxFormat = &devices.PlaybackFormat;
    // Needs dwBufferBytes, which has just been set.
    AllocateBufferList(devices);
}

// Stops at the shorter of BufferCount and the fixed list length, so a large count cannot run past
// the list.
void AllocateBufferList(AudioDevices& devices) {
    for (std::int32_t i = 0; i < devices.BufferCount && i < BufferListLength; ++i) {
        sbtype& entry = devices.BufferList[static_cast<std::size_t>(i)];
        // Gives up the old block before asking for the new one, so that both are not held at once.
        // The new bytes are uninitialised until something writes them.
        entry.data.reset();
        entry.size = static_cast<std::int32_t>(devices.PlaybackBufferDesc.dwBufferBytes);
        entry.data = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(devices.PlaybackBufferDesc.dwBufferBytes));
    }
}

// Shows the text that was searched for and then one indented line for each input, or says that
// there are none.
std::string MissingMicrophoneReport(const std::string& text,
                                    const std::vector<std::string>& descriptions) {
    std::string report = "cannot find a microphone: no input description contains \"" + text +
                         "\" (option D sets the text)\n";
    if (descriptions.empty()) return report + "There are no inputs.\n";
    report += "Inputs:\n";
    for (const std::string& description : descriptions) report += "  " + description + "\n";
    return report;
}

int OutputEnumCallback(GUID* guid, const char* description, const char* /*module*/, void* context) {
    auto& devices = *static_cast<AudioDevices*>(context);
    return TakeMatchingDevice(guid, description, "Audio", devices.OutputDeviceGuid,
                              devices.OutputDeviceName);
}

int CaptureEnumCallback(GUID* guid, const char* description, const char* /*module*/,
                        void* context) {
    auto& devices = *static_cast<AudioDevices*>(context);
    if (guid != nullptr && description != nullptr) {
        // Recorded before the match is tried, so the list includes the matching device as well as
        // those passed over.
        devices.CaptureDescriptions.emplace_back(description);
    }
    return TakeMatchingDevice(guid, description, devices.CaptureDescriptionText.c_str(),
                              devices.CaptureDeviceGuid, devices.CaptureDeviceName);
}

// Buffers go before the devices that made them, on the capture side and then on the playback side.
// The destructor calls this again after ShutDown and finds the objects already reset. The sample
// bytes in the list are not freed here.
void ReleaseSoundObjects(AudioDevices& devices) {
    for (sbtype& entry : devices.BufferList) {
        entry.buffer.reset();
    }
    devices.CaptureBuffer.reset();
    devices.CaptureDevice.reset();
    devices.PlayBuffer.reset();
    devices.PrimaryBuffer.reset();
    devices.SoundDevice.reset();
}
