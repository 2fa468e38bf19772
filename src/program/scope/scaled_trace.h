// A trace drawn taller or lower than TraceHeight / 65536 rows per unit (to meet
// the grid's labels, and more so once calibrated): each line
// between two samples is cut to the drawing's rows in floating point before it
// becomes pixels, so a trace scaled far beyond the paint box never needs a pixel
// coordinate out of range; the drawing library's clipping keeps it in the bitmap.
#pragma once

#include <cstdint>
#include <span>

class DrawingState;

struct TracePlacement {
    double Left = 0.0;     // column of the first sample
    double XStep = 1.0;    // columns from one sample to the next
    double CentreY = 0.0;  // row of sample value 0
    double YScale = 0.0;   // rows per sample unit, upwards
    // The rows drawn: lines are cut one row outside them.
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
};

// Draws the samples as one line in the current colour, pixel for pixel as MoveTo
// and LineTo through every point would where no part is cut.
void DrawScaledTrace(DrawingState& drawing, std::span<const std::int16_t> samples,
                     const TracePlacement& placement);
