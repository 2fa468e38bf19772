/*
 * Turns a left press, move and release on the paint box into one drag. The press chooses a single
 * target and stores it in program.Dragging; the moves and the release apply that same target
 * through Drag, wherever the pointer has gone since. While Dragging is None, moves and releases
 * are refused and change nothing.
 */
#include "program/measure/paint_box_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "program/measure/cursors.h"
#include "program/measure/trigger.h"
#include "program/scope/channel_positions.h"
#include "program/shell/program.h"

namespace {

// The trigger point's marker shows while the trigger is on in the live scope.
bool TriggerMarkerShown(const Program& program) {
    return program.Trigger != TriggerMode::Free && program.View == ViewKind::Scope &&
           (program.Mode == OperatingMode::ScopeRunning ||
            program.Mode == OperatingMode::ScopeStopped);
}

// Sets the trigger point to the 10 % step nearest to column x.
void DragTriggerPoint(Program& program, std::int32_t x) {
    if (program.TraceWidth <= 0) return;
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    // With a box 520 wide and a trace of 500, left is 10; column 135 gives 2.5, which rounds to 3
    // and so to 30 %.
    const double tenths = 10.0 * (x - left) / program.TraceWidth;
    const auto percent = static_cast<std::int32_t>(std::clamp(std::lround(tenths), 0L, 10L)) * 10;
    // MoveTriggerPoint takes steps relative to the present point: going from 10 to 30 % passes 2.
    MoveTriggerPoint(program, (percent - program.TriggerPointPercent) / 10);
}

// The cursor line nearest to (x, y) within the grab distance, or None.
PaintBoxDrag CursorAt(const Program& program, std::int32_t x, std::int32_t y) {
    PaintBoxDrag nearest = PaintBoxDrag::None;
    std::int32_t best = CursorGrabDistance + 1;
    const auto consider = [&](PaintBoxDrag cursor, std::int32_t distance) {
        // On equal distances the cursor considered first wins, so a time cursor goes before a
        // level cursor.
        if (distance < best) {
            best = distance;
            nearest = cursor;
        }
    };
    if (TimeCursorsOn(program)) {
        consider(PaintBoxDrag::TimeCursor1, std::abs(x - TimeCursorX(program, 0)));
        consider(PaintBoxDrag::TimeCursor2, std::abs(x - TimeCursorX(program, 1)));
    }
    if (LevelCursorsOn(program)) {
        consider(PaintBoxDrag::LevelCursor1, std::abs(y - LevelCursorY(program, 0)));
        consider(PaintBoxDrag::LevelCursor2, std::abs(y - LevelCursorY(program, 1)));
    }
    return nearest;
}

void Drag(Program& program, std::int32_t x, std::int32_t y) {
    switch (program.Dragging) {
        case PaintBoxDrag::TimeCursor1:
            MoveTimeCursor(program, 0, x);
            break;
        case PaintBoxDrag::TimeCursor2:
            MoveTimeCursor(program, 1, x);
            break;
        case PaintBoxDrag::LevelCursor1:
            MoveLevelCursor(program, 0, y);
            break;
        case PaintBoxDrag::LevelCursor2:
            MoveLevelCursor(program, 1, y);
            break;
        case PaintBoxDrag::TriggerPoint:
            DragTriggerPoint(program, x);
            break;
        case PaintBoxDrag::Channel1Marker:
            SetChannelPositionAtRow(program, 1, y);
            break;
        case PaintBoxDrag::Channel2Marker:
            SetChannelPositionAtRow(program, 2, y);
            break;
        case PaintBoxDrag::None:
            break;
    }
}

}  // namespace

bool PaintBoxMouseDown(Program& program, std::int32_t x, std::int32_t y) {
    program.Dragging = PaintBoxDrag::None;
    // The first match wins: the marker band goes before the channel markers, and those before the
    // cursors.
    if (y < TriggerMarkerBand && TriggerMarkerShown(program)) {
        program.Dragging = PaintBoxDrag::TriggerPoint;
    } else if (const std::int32_t channel = ChannelMarkerAt(program, x, y); channel != 0) {
        program.Dragging =
            channel == 1 ? PaintBoxDrag::Channel1Marker : PaintBoxDrag::Channel2Marker;
    } else if (CursorsShownNow(program)) {
        // CursorAt measures distances to the cursors, so they are placed first.
        PlaceCursorsOnce(program);
        program.Dragging = CursorAt(program, x, y);
    }
    if (program.Dragging == PaintBoxDrag::None) return false;
    // The press itself already moves the target to the pointer, without waiting for a move.
    Drag(program, x, y);
    return true;
}

bool PaintBoxMouseMove(Program& program, std::int32_t x, std::int32_t y) {
    if (program.Dragging == PaintBoxDrag::None) return false;
    Drag(program, x, y);
    return true;
}

bool PaintBoxMouseUp(Program& program, std::int32_t x, std::int32_t y) {
    if (program.Dragging == PaintBoxDrag::None) return false;
    // The release position counts too; Drag has to run before Dragging is cleared, as it does
    // nothing for None.
    Drag(program, x, y);
    program.Dragging = PaintBoxDrag::None;
    return true;
}
