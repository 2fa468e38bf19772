// The sound layer as the program takes it: one sound system on the backend that
// the environment chooses.
#pragma once

#include <memory>

#include "audio/api/sound_layer.h"

// The backend chosen by the environment variable OSCILLOSCOPE_AUDIO:
//   unset, empty or "pulse": the audio server's devices through PulseAudio's client
//                            library (PipeWire serves it too); it connects again by
//                            itself whenever the server comes back;
//   "qt":                    the same devices through Qt Multimedia (needs a
//                            QCoreApplication; Qt 6.4 gives up on a server that
//                            stays away longer than a few seconds);
//   "virtual":               the built-in virtual devices on the real clock, set up
//                            from the OSCILLOSCOPE_VIRTUAL_* variables (virtual/virtual_sound_system.h).
// Any other value: a message on stderr naming the value, then the PulseAudio backend.
std::unique_ptr<SoundSystem> CreateSoundSystem();
