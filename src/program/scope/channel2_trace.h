// Channel 2's trace on the time display: cyan over channel 1's yellow, on the same
// grid, time base, volt scale and calibration scaling, at channel 2's position.
// At one sample per pixel it joins the samples with lines as channel 1's trace
// does; with several samples per pixel it draws each pixel column once, from the
// lowest to the highest row its samples (and the line from the column before)
// reach, half-transparent like channel 1's: the same outline with each pixel
// blended once, painted row by row so the two-channel frame stays cheap.
#pragma once

#include <cstdint>

struct Program;

// Draws channel 2 from ScopeBuffer2 while Channel2TraceShown; nothing otherwise.
void DrawChannel2Trace(Program& program, std::int32_t samplesPerPixel);
