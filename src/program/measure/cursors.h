// The scope's cursors: the key C cycles them, a left drag moves one, and their
// readout gives the times and levels they mark. They show in the live scope
// (running, held or stopped) and in the recorded view, where the times count from
// the recording's start.
#pragma once

#include <cstdint>
#include <string>

struct Program;

// Off → two time cursors → two level cursors → both → off.
void CycleCursors(Program& program);
// Whether the cursors are on and the screen shows them now.
bool CursorsShownNow(const Program& program);
bool TimeCursorsOn(const Program& program);
bool LevelCursorsOn(const Program& program);
// Gives the cursors their first places once the trace has its size.
void PlaceCursorsOnce(Program& program);

// Volts per sample unit of the cursor readout, calibrated once the input is: every
// level it shows goes through here.
double CursorVoltsPerSampleUnit(const Program& program);
// The time of the screen's left edge: from the crossing in the live scope, from
// the recording's start in the recorded view.
double CursorTimeOffset(const Program& program);

// Cursor `index` (0 or 1): its time, its column in the paint box, its level in
// volts and its row in the paint box.
double TimeCursorSeconds(const Program& program, int index);
std::int32_t TimeCursorX(const Program& program, int index);
double LevelCursorVolts(const Program& program, int index);
std::int32_t LevelCursorY(const Program& program, int index);

// Moves time cursor `index` to column x, level cursor `index` to row y of the
// paint box, within the trace.
void MoveTimeCursor(Program& program, int index, std::int32_t x);
void MoveLevelCursor(Program& program, int index, std::int32_t y);

// The readout's lines: "t1 …  t2 …  Δt …  1/Δt …" and "V1 …  V2 …  ΔV …".
std::string CursorTimeReadout(const Program& program);
std::string CursorLevelReadout(const Program& program);
