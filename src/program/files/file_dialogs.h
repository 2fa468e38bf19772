// The save and open dialogs of the main window, with the audio file's filter and
// the data directory of the command line as their starting place.
#pragma once

#include <string>

struct Program;

// Runs the save dialog. True with the chosen name, whole and uncut, when the user
// confirmed; false when the user cancelled. The incoming name is not used.
bool AskSaveFileName(Program& program, std::string& name);
// Runs the open dialog in the same way.
bool AskOpenFileName(Program& program, std::string& name);
