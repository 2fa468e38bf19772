// The second channel's visible controls in the tool column: "Channel 2" in row 7,
// the twin of key 2, and the trigger's source in row 10, the twin of Ctrl+T.
#pragma once

class ToolColumn;
struct Program;

void AddChannelTools(ToolColumn& tools, Program& program);
