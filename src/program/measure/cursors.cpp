/*
 * Keeps each time cursor as a pixel column and each level cursor as a height in sample units, and
 * converts between those and the screen's pixels, seconds and volts. A drag enters through the
 * Move functions, which turn a mouse position into the stored value; drawing and readout turn the
 * stored value back on each call, so a new time base or gain shows at once. PlaceCursorsOnce has
 * to succeed before the stored positions mean anything.
 */
#include "program/measure/cursors.h"

#include <algorithm>
#include <cmath>

#include "measure/cursor_text.h"
#include "program/measure/trigger.h"
#include "program/scope/input_calibration.h"
#include "program/scope/volt_scale.h"
#include "program/shell/program.h"

namespace {

// The trace is centred in the clip rectangle: 800 wide with a 600 trace gives 100. DrawCursorLayer
// works out its left edge by the same formula, and the two must agree.
std::int32_t TraceLeft(const Program& program) {
    return (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
}

std::int32_t CentreY(const Program& program) {
    return program.Drawing.ClipRect.Height / 2;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
// Column TraceWidth itself is accepted.
std::int32_t ClampedColumn(const Program& program, std::int32_t column) {
    return std::clamp(column, 0, std::max(program.TraceWidth, 0));
}

}  // namespace

void CycleCursors(Program& program) {
    switch (program.Cursors) {
        case CursorMode::Off:
            program.Cursors = CursorMode::Time;
            break;
        case CursorMode::Time:
            program.Cursors = CursorMode::Level;
            break;
        case CursorMode::Level:
            program.Cursors = CursorMode::Both;
            break;
        case CursorMode::Both:
            program.Cursors = CursorMode::Off;
            break;
    }
    // Ends a drag under way, since the new mode may hide the cursor being moved.
    program.Dragging = PaintBoxDrag::None;
    PlaceCursorsOnce(program);
}

bool CursorsShownNow(const Program& program) {
    return program.Cursors != CursorMode::Off && program.View == ViewKind::Scope &&
           (program.Mode == OperatingMode::ScopeRunning ||
            program.Mode == OperatingMode::ScopeStopped ||
            program.Mode == OperatingMode::ShowingRecording);
}

bool TimeCursorsOn(const Program& program) {
    return program.Cursors == CursorMode::Time || program.Cursors == CursorMode::Both;
}

bool LevelCursorsOn(const Program& program) {
    return program.Cursors == CursorMode::Level || program.Cursors == CursorMode::Both;
}

void PlaceCursorsOnce(Program& program) {
    // Without a trace size the flag stays false, so a later call tries again; once it is set,
    // positions the user chose are not overwritten.
    if (program.CursorsPlaced || program.TraceWidth <= 0 || program.TraceHeight <= 0) return;
    program.TimeCursorColumn = {program.TraceWidth / 4, program.TraceWidth * 3 / 4};
    program.LevelCursor = {16384.0, -16384.0};
    program.CursorsPlaced = true;
}

double CursorVoltsPerSampleUnit(const Program& program) {
    return ShownVoltsPerSampleUnit(program);
}

double CursorTimeOffset(const Program& program) {
    // As the time labels count: the recorded view from the page shown.
    const std::int32_t blockAlign = program.Audio.CaptureFormat.nBlockAlign;
    const auto rate = program.Audio.CaptureFormat.nSamplesPerSec;
    // The scroll position counts bytes: 176,400 at 4 bytes a frame is 44,100 frames, or 1 s at
    // 44,100 Hz. Both divisors are checked first.
    if (program.Mode == OperatingMode::ShowingRecording && blockAlign > 0 && rate > 0) {
        return static_cast<double>(program.Form.ScrollBar1.Position() / blockAlign) / rate;
    }
    return TriggerTimeOffset(program);
}

double TimeCursorSeconds(const Program& program, int index) {
    if (program.SampleRate <= 0) return 0.0;
    // Clamped on reading only, so a cursor beyond a narrowed trace gets its old column back when
    // the trace widens.
    const std::int32_t column =
        ClampedColumn(program, program.TimeCursorColumn[static_cast<std::size_t>(index)]);
    return CursorTimeOffset(program) +
           static_cast<double>(column) * program.SamplesPerPixel / program.SampleRate;
}

std::int32_t TimeCursorX(const Program& program, int index) {
    return TraceLeft(program) +
           ClampedColumn(program, program.TimeCursorColumn[static_cast<std::size_t>(index)]);
}

double LevelCursorVolts(const Program& program, int index) {
    return program.LevelCursor[static_cast<std::size_t>(index)] * CursorVoltsPerSampleUnit(program);
}

// Rows grow downwards, hence the subtraction. With centre 200, height 400 and gain 1, level 16384
// lands on row 100.
std::int32_t LevelCursorY(const Program& program, int index) {
    return static_cast<std::int32_t>(
        std::lrint(CentreY(program) - program.LevelCursor[static_cast<std::size_t>(index)] *
                                          TraceGain(program) * program.TraceHeight / 65536.0));
}

void MoveTimeCursor(Program& program, int index, std::int32_t x) {
    program.TimeCursorColumn[static_cast<std::size_t>(index)] =
        ClampedColumn(program, x - TraceLeft(program));
}

void MoveLevelCursor(Program& program, int index, std::int32_t y) {
    if (program.TraceHeight <= 0) return;
    // In sample units, as the trace is drawn (scaled to meet the grid's labels), so
    // the screen's edges are full scale over the trace's gain.
    const double gain = TraceGain(program);
    const double level = (CentreY(program) - y) * 65536.0 / program.TraceHeight / gain;
    // At gain 2 the limits are -16384 and 16383.5, which keeps the cursor within the trace's
    // height.
    program.LevelCursor[static_cast<std::size_t>(index)] =
        std::clamp(level, -32768.0 / gain, 32767.0 / gain);
}

std::string CursorTimeReadout(const Program& program) {
    return CursorTimeText(TimeCursorSeconds(program, 0), TimeCursorSeconds(program, 1));
}

std::string CursorLevelReadout(const Program& program) {
    return CursorLevelText(LevelCursorVolts(program, 0), LevelCursorVolts(program, 1),
                           VoltDecimals(program.Form.RadioGroup1.ItemIndex()));
}
