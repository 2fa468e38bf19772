// The XY figure's persistence: a brightness image of the plot square that keeps
// the figures of earlier frames. Each frame the image fades by the factor that
// takes a figure from full brightness to nothing in the chosen time (short about
// 0.2 s, long about 1.5 s) at the frame rate in use, the new figure goes in at full
// brightness, and the image is laid over the grid in the figure's colour.
#pragma once

#include <cstdint>
#include <span>

#include "drawing/drawing_types.h"

struct Program;
class BMFast;

// Milliseconds in which a full-brightness figure fades out; 0 for Off.
std::int32_t XyFadeMilliseconds(const Program& program);
// Forgets the kept figures (persistence off, XY left, a new size).
void ClearXyFade(Program& program);
// Fades the kept image by one frame of `frameMilliseconds` and adds the newest
// figure, the points (x, y) of the square's pixels joined in order.
void AddXyFigure(Program& program, std::int32_t side, std::int32_t frameMilliseconds,
                 std::span<const std::int16_t> across, std::span<const std::int16_t> up,
                 double scale);
// Lays the image over the bitmap, its top left pixel at (left, top), in `colour`.
void DrawXyFade(const Program& program, BMFast& bitmap, std::int32_t left, std::int32_t top,
                TColor colour);
