// How every sound system lists its devices to DirectSoundEnumerateA and
// DirectSoundCaptureEnumerateA: the primary driver first, then each device.
#pragma once

#include <string>
#include <vector>

#include "audio/api/sound_layer.h"

// The names of the primary driver entries that come before the devices.
inline constexpr const char* PrimarySoundDriverName = "Primary Sound Driver";
inline constexpr const char* PrimaryCaptureDriverName = "Primary Sound Capture Driver";

// A device as the enumeration callback is given it.
struct EnumeratedDevice {
    GUID guid;
    std::string description;  // what the user reads
    std::string module;       // the backend's name for it
};

// DSERR_INVALIDPARAM for a null callback. Otherwise calls back once for the primary
// driver (null GUID, `primaryName`, empty module), then once per device in order,
// until the callback returns 0, and returns DS_OK. Each call gets its own copy of
// the GUID.
HRESULT EnumerateSoundDevices(const char* primaryName, const std::vector<EnumeratedDevice>& devices,
                              LPDSENUMCALLBACKA callback, void* context);
