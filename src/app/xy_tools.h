// The XY display's visible controls in the tool column: the time display / XY
// switch in row 8 (the twin of key X) and the XY persistence in row 9 (key P).
#pragma once

class ToolColumn;
struct Program;

void AddXyTools(ToolColumn& tools, Program& program);
