// The sound system on a stream backend: the device lists, device creation by GUID
// and the waveform output, built once for every backend that supplies streams.
#pragma once

#include <memory>

#include "audio/api/sound_layer.h"
#include "audio/stream/stream_backend.h"

// A stable GUID for a device, from its id.
GUID GuidOfDevice(const StreamDevice& device);

// The sound system on a backend's devices and streams.
std::unique_ptr<SoundSystem> CreateStreamSoundSystem(std::shared_ptr<StreamBackend> backend);
