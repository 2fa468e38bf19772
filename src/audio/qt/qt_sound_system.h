// The sound system on the audio server's devices through Qt Multimedia. Needs a
// QCoreApplication; its objects should be released before the application ends.
#pragma once

#include <memory>

#include "audio/api/sound_layer.h"

std::unique_ptr<SoundSystem> CreateQtSoundSystem();
