// The spectrogram's own control in the tool column: the overlap of its columns,
// in rows 19 and 20, shown only while the spectrogram is the view.
#pragma once

class ToolColumn;
struct Program;

// Row 19: the heading; row 20: a button whose menu offers the overlaps.
void AddSpectrogramTools(ToolColumn& tools, Program& program);
