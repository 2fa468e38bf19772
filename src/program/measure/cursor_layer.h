// The cursors on the scope screen: their lines and readout, drawn over the trace
// into the frame (never into the samples) while they are on.
#pragma once

#include <cstdint>

struct Program;

// Cursor 1 of each pair is a solid line, cursor 2 a dashed one; the readout sits
// below the measurement readout's line at the top left of the grid.
void DrawCursorLayer(Program& program);

// How many rows the cursors' readout takes below the measurement readout's: none
// while the cursors are not shown.
std::int32_t CursorReadoutRows(const Program& program);
