// The keys and tool buttons of the two-channel display: X switches the scope view
// between the time display and XY, P cycles the XY persistence (off, short, long),
// Y/H move channel 1 up/down and U/J channel 2, half a division a press.
#pragma once

#include <string>

struct Program;

// Takes X, P, Y, H, U and J in either letter case; false for any other key.
bool ChannelViewKeyPress(Program& program, char key);
// Key X. Asked for without channel 2, the time display stays and the status line
// says why.
void ToggleXy(Program& program);
// Key P: off -> short -> long -> off.
void CycleXyFade(Program& program);
// Moves channel 1 or 2 by `halves` half divisions (+ up) while channel 2 is shown.
void MoveChannel(Program& program, int channel, int halves);

// The tool buttons' captions.
std::string XyCaption(const Program& program);
std::string XyFadeCaption(const Program& program);
