// The scope's cursors: two time cursors (vertical lines) and two level cursors
// (horizontal lines), off until the user turns them on with the key C.
#pragma once

#include <array>
#include <cstdint>

#include "program/measure/text_strip.h"

// Off → Time → Level → Both → Off.
enum class CursorMode { Off, Time, Level, Both };

// What a left drag on the paint box moves.
enum class PaintBoxDrag {
    None,
    TimeCursor1,
    TimeCursor2,
    LevelCursor1,
    LevelCursor2,
    TriggerPoint,
    Channel1Marker,
    Channel2Marker,
};

struct CursorValues {
    CursorMode Cursors = CursorMode::Off;
    // Set once the cursors have their first places (a quarter and three quarters of
    // the trace, and half way up and down), taken when they are first shown.
    bool CursorsPlaced = false;
    // The time cursors' columns counted from the trace's left edge, in pixels: a
    // cursor stays where it was put when the time base changes.
    std::array<std::int32_t, 2> TimeCursorColumn{};
    // The level cursors in sample units, like the trigger level.
    std::array<double, 2> LevelCursor{};
    PaintBoxDrag Dragging = PaintBoxDrag::None;
    // The rendered readout lines of the cursors.
    TextStrip CursorTimeLine;
    TextStrip CursorLevelLine;
};
