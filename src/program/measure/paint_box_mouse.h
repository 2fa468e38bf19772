// Left drags on the scope screen: a drag of a cursor moves it, and a drag of the
// trigger point marker along the top edge moves the trigger point in steps of
// 10 %; a drag of a channel's marker at the right edge moves that channel up or
// down (while channel 2 is shown). Each handler tells whether it took the event
// (otherwise the paint box goes on as without it). A left click with Ctrl held is
// the trigger level's (PaintBoxCtrlClick), never a drag.
#pragma once

#include <cstdint>

struct Program;

// Pixels between the pointer and a cursor line that still grab it.
constexpr std::int32_t CursorGrabDistance = 5;
// The band at the top of the paint box, above the grid, where the trigger point
// marker is dragged.
constexpr std::int32_t TriggerMarkerBand = 10;

bool PaintBoxMouseDown(Program& program, std::int32_t x, std::int32_t y);
bool PaintBoxMouseMove(Program& program, std::int32_t x, std::int32_t y);
bool PaintBoxMouseUp(Program& program, std::int32_t x, std::int32_t y);
