// The analyser's buttons in the tool column: the view (row 11, always shown) and,
// in the spectrum and spectrogram views only, the spectrum's size, window,
// frequency axis, level range, averaging, peak hold and its reset (rows 12 to 18).
#pragma once

class ToolColumn;
struct Program;

void AddSpectrumTools(ToolColumn& tools, Program& program);
