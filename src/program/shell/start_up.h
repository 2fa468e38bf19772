// Start-up and shutdown of the main window.
#pragma once

struct Program;

// The main window's creation: command line, rate table, sound devices, drawing
// objects and sample buffers, in that order. Without a microphone it shows the
// one message, detaches the resize handler and asks the program to end.
void FormCreate(Program& program);
// Releases the sound objects in their shutdown order.
void ShutDown(Program& program);
