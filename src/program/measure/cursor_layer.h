// The cursors on the scope screen: their lines and readout, drawn over the trace
// into the frame (never into the samples) while they are on.
#pragma once

struct Program;

// Cursor 1 of each pair is a solid line, cursor 2 a dashed one; the readout sits
// below the measurement readout's line at the top left of the grid.
void DrawCursorLayer(Program& program);
