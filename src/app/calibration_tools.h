// The calibration's visible control in the tool column: "Calibrate..." in row 6,
// the twin of key K.
#pragma once

class ToolColumn;
struct Program;

void AddCalibrationTools(ToolColumn& tools, Program& program);
