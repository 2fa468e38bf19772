// The save and open dialogs of the main window, with the audio file's filter and
// the data directory of the command line as their starting place.
#pragma once

#include <string>

struct Program;

// Runs the save dialog. True with the chosen name, whole and uncut, when the user
// confirmed; false when the user cancelled. The incoming name is not used.
bool AskSaveFileName(Program& program, std::string& name);
// The save dialog with another filter (a picture, a table), starting where the save
// dialog starts and keeping its last folder.
bool AskSaveFileName(Program& program, std::string& name, const std::string& filter);
// Runs the open dialog in the same way.
bool AskOpenFileName(Program& program, std::string& name);
// For a file of more than one channel, asks which becomes the recording (channel
// 1, channel 2 or a mix of all), offering the last choice first, and remembers the
// answer in FileChannel. True when the load goes on: a file of one channel, or one
// that cannot be read (the load says so), asks nothing; false when cancelled.
bool AskFileChannel(Program& program, const std::string& name);
