// The pop-up menu's edits of the span between the marks of the recorded view:
// Press Middle and Zero Middle change it in the working copy, which the view, Play
// and Save then use.
#pragma once

#include "samples/middle_edit.h"

struct Program;

// "Press Middle" and "Zero Middle": each menu item passes its own edit.
void ClearMiddleClick(Program& program, MiddleEdit kind);

// In Mode 4, when both marks lie inside the working copy, edits it in place and
// makes it the recording and the view's block, shown from memory. Marks outside
// the copy change nothing; outside Mode 4 the message is shown.
void EditMiddle(Program& program, MiddleEdit kind);
