// The recorded view: ShowBtn puts the current recording on the scope screen (Mode
// 4, a page at the scroll position on every tick), and the paint box's pop-up menu
// sets the two marks on it from the position of the right click.
#pragma once

#include <cstdint>
#include <string_view>

struct Program;

// The message of the mark and middle commands outside the modes they work in.
inline constexpr std::string_view NotInShowModeMessage = "Must Be in Show mode";

// Click of ShowBtn: with a recording, stops a running scope and shows the recording.
void ShowBtnClick(Program& program);

// The index of the sample under x, a position inside the paint box, for the page
// at the scroll position; bit 31 is cleared (a click left of the trace at the start
// of the recording gives a mark beyond any recording).
void MarkFromScreenX(Program& program, std::int32_t& mark, std::int32_t x);

// "Set Mark Begin" and "SetMark End": in Mode 4 or 7, the mark from the x of the
// right click that opened the menu; the next frame draws it.
void SetMarkBegin1Click(Program& program);
void SetMarkEnd1Click(Program& program);
// "Clear Marks": in Mode 4, both marks back to 0 (not drawn).
void ClearMarks1Click(Program& program);
