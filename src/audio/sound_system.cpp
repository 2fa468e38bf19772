/*
 * Picks the sound backend from an environment variable: exactly "virtual" gives the virtual
 * system, while an unset, empty, "qt" or unknown value gives the Qt one, the unknown with a
 * warning.
 */
#include <cstdlib>
#include <iostream>
#include <string>

#include "audio/qt_sound.h"
#include "audio/sound_layer.h"
#include "audio/virtual_sound.h"

std::unique_ptr<SoundSystem> CreateSoundSystem() {
    const char* value = std::getenv("OSCILLOSCOPE_AUDIO");
    const std::string choice = value == nullptr ? "" : value;
    if (choice == "virtual") {
        return VirtualSoundSystem::FromEnvironment();
    }
    if (!choice.empty() && choice != "qt") {
        std::cerr << "OSCILLOSCOPE_AUDIO=" << choice
                  << " is not known (use qt or virtual); using the Qt sound backend\n";
    }
    return CreateQtSoundSystem();
}
