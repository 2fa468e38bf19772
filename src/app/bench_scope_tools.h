// The tool column's buttons of the bench scope: the sweep, arming and forcing a
// Single, the trigger point, the holdoff and the cursors, each the twin of its key.
#pragma once

class ToolColumn;
struct Program;

// Rows 0 to 5 of the column.
void AddBenchScopeTools(ToolColumn& tools, Program& program);
