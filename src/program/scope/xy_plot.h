// The scope view's XY form: channel 1 across, channel 2 up, on the largest square
// centred in the trace area, with the same volts per division both ways as the
// time display's volt scale (and its calibration). Every sample on screen is a
// point, joined to the next in sample order. With persistence on, the figures of
// the frames before stay on screen and fade toward the background.
#pragma once

#include <cstdint>

struct Program;

// The square plot in pixels: its centre and the rows (and columns) per sample unit.
struct XySquare {
    std::int32_t CentreX = 0;
    std::int32_t CentreY = 0;
    std::int32_t Side = 0;  // pixels across, and down
    std::int32_t Step = 0;  // pixels of one grid division
    double Scale = 0.0;     // pixels per sample unit, calibration included
};

// XY is drawn now: asked for, channel 2 delivered, in the live scope's scope view.
bool XyPlotShown(const Program& program);
XySquare XyPlotSquare(const Program& program);
// The left edge of channel 2's volt labels, the leftmost thing the XY grid draws.
std::int32_t XyVoltLabelsLeft(const XySquare& square);
// Composes the XY frame in DrawBitmap: its own grid (kept in GridBitmap while XY
// stays on), the faded figures of the frames before, and the newest figure.
void ComposeXyFrame(Program& program);
// The scope view's frame: XY while XyPlotShown, the time display otherwise.
void ComposeScopeFrame(Program& program, const std::int16_t* samples, std::int32_t samplesPerPixel);
