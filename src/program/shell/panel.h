// Operating modes and the control panel: what each Mode enables and captions,
// the window's resize, the radio groups, the scroll bar, the arrow keys and the
// stay-on-top switch.
#pragma once

#include <string>

struct Program;

// "Record (max 600 sec)" for 600 seconds.
std::string RecordCaption(double maxRecordSeconds);

void UpdateControlPanel(Program& program);
void FormResize(Program& program);
void RadioGroup1Click(Program& program);
void ScrollBar1Change(Program& program);
// key: 37 left arrow, 39 right arrow; other keys are ignored.
void FormKeyDown(Program& program, int key, bool ctrl);
void ApplyStayOnTop(Program& program);
void OnTopBtnClick(Program& program);
