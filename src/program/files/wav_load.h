// Loading a WAV file as the current recording: the file's rate becomes the rate of
// the whole program. Only what the program itself writes is taken (16-bit mono PCM
// at a rate of the table); a refused file changes nothing.
#pragma once

#include <string>

struct Program;

// Click of LoadBtn: stops a running scope, or a running recording as its own button
// does (the recording is kept), asks before an unsaved recording is replaced, then
// asks for a file and loads it. Whatever the
// outcome of a chosen file, Mode becomes 7; a cancelled dialog changes nothing more.
void LoadBtnClick(Program& program);

// Reads the file `name`, used whole, and on success makes it the current recording:
// the recording, its working copy and the view's data are one new block, the rate
// bar moves to the file's rate, playback is prepared and the status line reads
// name + " Loaded <bytes> bytes. (<seconds> seconds)". A refused file gets the
// message "error - sorry, cannot open this file " with the name in double quotes,
// and the recording, the view, the rate and the marks keep what they had. True when
// loaded.
bool LoadWavFile(Program& program, const std::string& name);
