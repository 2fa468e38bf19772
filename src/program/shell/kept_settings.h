// The settings the program keeps from one run to the next: the time base, the
// Y-scope and F-Scale, the trigger and the readout, the channels and the XY view,
// the analyser views' settings, stay-on-top, the dialogs' last folders and the
// chosen devices. They are read at start, before the command line (whose options
// win for that run), and each one is written out when it changes:
// StoreChangedSettings runs after every handler of a click, a key or a menu.
//
// To keep another value, add a KeptSetting to the table in kept_settings.cpp (the
// analyser's in kept_analyser_settings.cpp): its key, how to read the value now as
// text, and how to take it back from text (refusing text it cannot use). Values
// that change outside the handlers can be written at once with
// program.Settings->SetString/SetInt/SetDouble/SetBool.
#pragma once

#include <map>
#include <string>

#include "support/settings_store.h"

struct Program;

struct SettingsValues {
    // Used when no settings store is given (tests, and a program without a file).
    MemorySettingsStore OwnSettings;
    SettingsStore* Settings = &OwnSettings;
    // Each kept value's text as last read or written.
    std::map<std::string, std::string> KeptTexts;
};

struct KeptSetting {
    const char* Key;
    std::string (*Read)(const Program& program);
    // Takes the value from its text; false (and nothing changed) when it cannot.
    bool (*Apply)(Program& program, const std::string& text);
};

// Sets the program's values from the settings; a value that cannot be used keeps
// its default, with a message on stderr.
void LoadSettings(Program& program);
// Takes the values as they are now as the ones kept (after the command line, so
// that its options are not written unless the user changes them).
void RememberKeptSettings(Program& program);
// Writes every kept value that differs from the one kept; nothing before
// RememberKeptSettings.
void StoreChangedSettings(Program& program);
