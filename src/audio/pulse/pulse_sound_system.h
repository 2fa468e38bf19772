// The sound system on the PulseAudio server's devices (PipeWire's PulseAudio
// service too), through its own connection that comes back by itself when the
// server does.
#pragma once

#include <memory>

#include "audio/api/sound_layer.h"

std::unique_ptr<SoundSystem> CreatePulseSoundSystem();
