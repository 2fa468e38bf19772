// The user's choice of the input and the output device (the window's Devices
// menu). The lists are read afresh each time they are shown, so they follow the
// devices that come and go. A choice is remembered by the server's stable name, with
// its description, in the settings; at the next start it is taken again when the
// device is there (option D wins over the remembered input).
#pragma once

#include <string>
#include <vector>

#include "program/sound/audio_devices.h"

struct Program;

// One line of a device menu.
struct DeviceChoice {
    std::string Name;         // the server's stable name
    std::string Description;  // what the menu shows
    bool InUse = false;       // the device the program uses now
    bool Present = true;      // false: remembered, but not there now
};

// The inputs and outputs listed now; a remembered device that is away comes last,
// not present.
std::vector<DeviceChoice> InputChoices(Program& program);
std::vector<DeviceChoice> OutputChoices(Program& program);

// Whether the input can be changed now: not while a recording runs.
bool CanChooseInput(const Program& program);

// Takes the input with this stable name and remembers it. The running scope goes
// on from it at once; if it cannot be opened, the scope waits for it as for a lost
// input. False (nothing changed) while a recording runs or for an unknown name.
bool ChooseInput(Program& program, const std::string& name);
// Takes the output with this stable name and remembers it: what plays stops, and
// every later playback goes to it. False for an unknown name.
bool ChooseOutput(Program& program, const std::string& name);
