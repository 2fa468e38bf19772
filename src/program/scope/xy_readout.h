// The readout (key M) on the XY frame: the time display's lines, in their colours
// and font, placed clear of the square's volt labels and axis names.
#pragma once

#include "drawing/drawing_types.h"
#include "program/scope/xy_plot.h"

struct Program;

// The top left corner of the readout's first line on the XY frame: the time
// display's place (the trace area's top left) when the lines end left of channel
// 2's volt labels there, else just inside the square's top left corner, where no
// label is drawn.
TPoint XyReadoutPlace(Program& program, const XySquare& square);
// Draws the readout's lines at XyReadoutPlace while the readout is shown; nothing
// otherwise.
void DrawXyReadout(Program& program, const XySquare& square);
