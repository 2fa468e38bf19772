/*
 * Maps one environment variable to a backend factory, reading it anew on each call, and falls
 * through to PulseAudio when no other choice matches.
 */
#include "audio/create_sound_system.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "audio/pulse/pulse_sound_system.h"
#include "audio/qt/qt_sound_system.h"
#include "audio/api/sound_layer.h"
#include "audio/virtual/virtual_sound_system.h"

std::unique_ptr<SoundSystem> CreateSoundSystem() {
    const char* value = std::getenv("OSCILLOSCOPE_AUDIO");
    // Building a std::string from the null that getenv returns for an unset variable is undefined,
    // so null becomes an empty string.
    const std::string choice = value == nullptr ? "" : value;
    if (choice == "virtual") {
        return VirtualSoundSystem::FromEnvironment();
    }
    if (choice == "qt") {
        return CreateQtSoundSystem();
    }
    if (!choice.empty() && choice != "pulse") {
        std::cerr << "OSCILLOSCOPE_AUDIO=" << choice
                  << " is not known (use pulse, qt or virtual); using the PulseAudio backend\n";
    }
    return CreatePulseSoundSystem();
}
