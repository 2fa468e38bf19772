// What the loads of other programs' sound files remember.
#pragma once

#include "sound_files/channel_choice.h"

struct SoundFileValues {
    // The channel the last question about a file with several channels chose; the
    // next question offers it first.
    ChannelChoice FileChannel = ChannelChoice::First;
};
