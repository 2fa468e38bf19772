// Loading a sound file as the current recording: the file's rate becomes the rate
// of the whole program. A 16-bit mono PCM WAV file at a rate of the table, as the
// program writes it, is taken as it is; any other sound file is converted to that
// (see DecodeSoundFile). A refused file changes nothing.
#pragma once

#include <string>

struct Program;

// Click of LoadBtn: stops a running scope, or a running recording as its own button
// does (the recording is kept), asks before an unsaved recording is replaced, then
// asks for a file, and for a file of several channels which one to take, and loads
// it. Whatever the outcome of a chosen file, Mode becomes 7; a cancelled dialog or
// question changes nothing more.
void LoadBtnClick(Program& program);

// Reads the file `name`, used whole, and on success makes it the current recording:
// the recording, its working copy and the view's data are one new block, the rate
// bar moves to the file's rate, playback is prepared and the status line reads
// name + " Loaded <bytes> bytes. (<seconds> seconds)", followed for a converted file
// by a line saying what it was ("from 24-bit stereo FLAC, channel 1") and any
// resampling or clipping. A refused file gets the message "error - sorry, cannot
// open this file " with the name in double quotes (and, for a damaged file, ": " and
// why), and the recording, the view, the rate and the marks keep what they had. The
// channel of a file with several is FileChannel. True when loaded.
bool LoadWavFile(Program& program, const std::string& name);
