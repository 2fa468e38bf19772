// The device and buffer objects of a sound system on a stream backend.
#pragma once

#include <memory>

#include "audio/api/sound_layer.h"
#include "audio/stream/stream_backend.h"

// New objects with one reference, for a SoundRef to adopt.
IDirectSound8* NewStreamSoundDevice(std::shared_ptr<StreamBackend> backend, StreamDevice device);
IDirectSoundCapture8* NewStreamCaptureDevice(std::shared_ptr<StreamBackend> backend,
                                             StreamDevice device);
