// Each channel's vertical position on the time display while channel 2 is shown:
// the trace (and channel 1's trigger level arrow with it) is drawn that many grid
// divisions above the screen's middle, and a marker at the right edge shows each
// channel's zero line. The user moves a channel by dragging its marker or with
// keys Y/H (channel 1 up/down) and U/J (channel 2 up/down). With one channel shown
// nothing moves and no marker is drawn, so that picture stays as it always was.
#pragma once

#include <cstdint>

struct Program;

// The zero line stays on the grid: at most ten divisions above or below the middle.
constexpr double ChannelPositionLimit = 10.0;
// One key press moves a channel by half a division.
constexpr double ChannelPositionStep = 0.5;
// Pixels between the pointer and a marker's row that still grab the marker.
constexpr std::int32_t ChannelMarkerGrabRows = 6;

// Channel 2 is drawn beside channel 1 in the live scope's time display now.
bool Channel2TraceShown(const Program& program);
// Rows of one grid division: the spacing of the grid's horizontal lines.
std::int32_t ChannelDivisionRows(const Program& program);
// How many rows channel 1 or 2 is drawn above its place without positions; 0
// while channel 2 is not shown.
std::int32_t ChannelRowOffset(const Program& program, std::int32_t channel);
// Moves the channel by `divisions` (+ up) to the nearest half division, within the limit.
void StepChannelPosition(Program& program, std::int32_t channel, double divisions);
// Puts the channel's zero line at row y of the paint box, within the limit.
void SetChannelPositionAtRow(Program& program, std::int32_t channel, std::int32_t y);
// The channel (1 or 2) whose marker lies under (x, y), or 0; only while shown.
std::int32_t ChannelMarkerAt(const Program& program, std::int32_t x, std::int32_t y);
// The markers of both channels at the right edge (while channel 2 is shown).
void DrawChannelMarkers(Program& program);
