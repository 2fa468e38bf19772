// The program's sound objects: the output device with its primary buffer, the
// capture device and its ring, the playback buffer, the two sound formats, the
// buffer descriptions, the capability records and the buffer list. Values owned
// elsewhere (the sample rate, the recording's length, the main window) come in as
// parameters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/api/sound_layer.h"

class Dialogs;

// One entry of the buffer list: a buffer reference and a memory block it owns.
struct sbtype {
    SoundRef<IDirectSoundBuffer> buffer;
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t size = 0;
};

// A device as the sound system lists it: its identity for this listing, what the
// user reads and the server's stable name (descriptions can repeat, names do not).
struct SoundDeviceEntry {
    GUID Guid;
    std::string Description;
    std::string Name;
    bool operator==(const SoundDeviceEntry&) const = default;
};

constexpr int BufferListLength = 32;
constexpr std::size_t MaxDeviceNameLength = 255;

// The kinds of capture ring: the program's mono format; interleaved two-channel
// frames (left, right) for the scope while channel 2 is shown; mono filled with the
// input's first channel alone (DSCBCAPS_FIRSTCHANNEL), for a recording taken while
// channel 2 is shown, so that it holds channel 1 and not the server's mix.
enum class CaptureRingKind { Mono, TwoChannel, FirstChannel };

struct AudioDevices {
    SoundRef<IDirectSound8> SoundDevice;
    SoundRef<IDirectSoundBuffer> PrimaryBuffer;
    SoundRef<IDirectSoundCapture8> CaptureDevice;
    SoundRef<IDirectSoundCaptureBuffer> CaptureBuffer;
    SoundRef<IDirectSoundBuffer> PlayBuffer;

    // The program's sample format: mono 16-bit at the capture's rate, whatever the
    // ring holds; everything but the ring's reader counts samples in it.
    WAVEFORMATEX CaptureFormat{};
    // The format the capture ring was opened in: CaptureFormat, or two channels.
    WAVEFORMATEX CaptureRingFormat{};
    WAVEFORMATEX PlaybackFormat{};  // nSamplesPerSec 0 until the first SetUpPlaybackFormat
    DSBUFFERDESC PrimaryBufferDesc{};
    DSBUFFERDESC PlaybackBufferDesc{};
    DSCBUFFERDESC CaptureBufferDesc{};
    DSCAPS OutputCaps{};
    DSCCAPS CaptureCaps{};
    DSCBCAPS CaptureBufferCaps{};

    GUID CaptureDeviceGuid{};
    GUID OutputDeviceGuid{};
    std::string CaptureDeviceName;  // at most 255 characters; empty until found
    std::string OutputDeviceName;
    // The server's stable names of the devices in use; empty for the default output.
    std::string CaptureDeviceModule;
    std::string OutputDeviceModule;
    // The text the chosen capture device's description must contain; in any letter
    // case when CaptureTextIgnoresCase (the user's own text, option D).
    std::string CaptureDescriptionText = "Audio";
    bool CaptureTextIgnoresCase = false;
    // The devices the user chose by name (remembered in the settings); empty: none.
    // A chosen input that is present wins over the text; a chosen output that is
    // present is opened instead of the default one.
    std::string ChosenCaptureName;
    std::string ChosenOutputName;
    // Their descriptions when chosen, for the user to read while they are away.
    std::string ChosenCaptureDescription;
    std::string ChosenOutputDescription;
    // The capture descriptions the last enumeration went through (all of them when
    // none matched).
    std::vector<std::string> CaptureDescriptions;

    std::array<sbtype, BufferListLength> BufferList{};
    std::int32_t BufferCount = 2;
    HRESULT LastResult = DS_OK;

    AudioDevices() = default;
    AudioDevices(const AudioDevices&) = delete;
    AudioDevices& operator=(const AudioDevices&) = delete;
    // Releases the sound objects in the shutdown order (ReleaseSoundObjects).
    ~AudioDevices();
};

// Opens the output device named ChosenOutputName when it is listed (else one with
// ChosenOutputDescription), else the default one, its primary buffer and capabilities, finds the output's description
// and trims BufferCount to the hardware mixing buffers. Each step
// stores its code in `result`; the first failure ends it.
void OpenOutputDevice(AudioDevices& devices, SoundSystem& system, HWND window, HRESULT& result);

// The devices the sound system lists now (the primary driver entries left out).
std::vector<SoundDeviceEntry> ListCaptureDevices(SoundSystem& system);
std::vector<SoundDeviceEntry> ListOutputDevices(SoundSystem& system);

// Whether `description` contains `text`, in any letter case when ignoreCase (ASCII
// letters and the Latin-1 letters of UTF-8).
bool DescriptionContains(const std::string& description, const std::string& text,
                         bool ignoreCase);

// The input rule: the device named ChosenCaptureName when it is listed (else one
// with ChosenCaptureDescription, as the server may rename a device), otherwise
// the first capture device whose description contains CaptureDescriptionText
// ("Audio" unless set), becomes CaptureDeviceGuid, CaptureDeviceName and
// CaptureDeviceModule; CaptureDescriptions lists the descriptions (all of them
// when none matched). False when none matches; the name then stays as it was.
bool ChooseCaptureDevice(AudioDevices& devices, SoundSystem& system);

// Opens the chosen capture device and reads its capabilities (into LastResult);
// the code of the opening.
HRESULT OpenChosenCaptureDevice(AudioDevices& devices, SoundSystem& system);

// Chooses the capture device and opens it. Without one: the descriptions found are
// listed on stderr, the message "cannot find a microphone" goes through `dialogs`,
// startFailed := true, and nothing is opened.
void OpenCaptureDevice(AudioDevices& devices, SoundSystem& system, Dialogs& dialogs,
                       bool& startFailed, HRESULT& result);

// Replaces CaptureBuffer by a new, not started ring of Round(sampleRate x seconds)
// frames of the `ring` kind (the old one is released first; on failure it stays
// nil). CaptureFormat becomes the mono format at the ring's rate and
// CaptureRingFormat the ring's own. Without a capture device it does nothing and
// leaves `result`.
void OpenCaptureBuffer(AudioDevices& devices, std::int32_t sampleRate, HRESULT& result,
                       double seconds, CaptureRingKind ring = CaptureRingKind::Mono);

// Fills PlaybackFormat at sampleRate, sets it on the primary buffer, then fills
// PlaybackBufferDesc for a recording of recordedSeconds and allocates the buffer
// list. A failed SetFormat leaves the description and the list as they were.
void SetUpPlaybackFormat(AudioDevices& devices, std::int32_t sampleRate, double recordedSeconds,
                         HRESULT& result);

// Gives each of the first BufferCount entries a fresh block of
// PlaybackBufferDesc.dwBufferBytes bytes (untouched, so it costs no memory).
void AllocateBufferList(AudioDevices& devices);

// What stderr shows when no capture description contains `text`: the text looked
// for and every description found, one a line.
std::string MissingMicrophoneReport(const std::string& text,
                                    const std::vector<std::string>& descriptions);

// The waveform output's device number for the output in use: its place in the
// current list, or WAVE_MAPPER (the default output) when it is the default one.
DWORD WaveOutDeviceId(const AudioDevices& devices, SoundSystem& system);

// Enumeration callbacks; context is the AudioDevices to fill.
int OutputEnumCallback(GUID* guid, const char* description, const char* module, void* context);
int CaptureEnumCallback(GUID* guid, const char* description, const char* module, void* context);

// Shutdown: the buffer references of all 32 BufferList entries, then CaptureBuffer,
// CaptureDevice, PlayBuffer, PrimaryBuffer and SoundDevice, in that order.
void ReleaseSoundObjects(AudioDevices& devices);
