// The keys and the mouse click of the trigger and the readout: T cycles the
// trigger (Free, Rising, Falling), N the sweep (Auto, Normal, Single), O arms a
// Single again, Ctrl+O forces a screen, [ and ] move the trigger point, { and } the holdoff, M
// shows or hides the readout, 2 shows or hides channel 2, Ctrl+T takes the trigger
// from the other channel, K opens the input's calibration in volts, and a left click with
// Ctrl held on the paint box sets the trigger level to the clicked height.
#pragma once

#include <cstdint>

struct Program;

// A key typed in the window, as its upper-case letter or as the bracket typed;
// other keys do nothing.
void MeasureKeyPress(Program& program, char key);
// A letter key typed with Ctrl held, as its upper-case letter.
void MeasureCtrlKeyPress(Program& program, char key);
// A left click with Ctrl held at (x, y) of the paint box.
void PaintBoxCtrlClick(Program& program, std::int32_t x, std::int32_t y);
