// Passes the paint box's left-button presses, moves and releases to the program's
// drags (cursors and the trigger point marker). A press with Ctrl held is left to
// the trigger level's click.
#pragma once

class QEvent;
struct Program;

// True when the program took the event.
bool ForwardPaintBoxDrag(Program& program, const QEvent& event);
