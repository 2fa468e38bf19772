// The unit of the analyser's levels: dBFS (0 dBFS is a full-scale sine) until the
// input is calibrated, dBV (0 dBV is a sine of 1 V rms) once it is.
#pragma once

#include <string>

struct Program;

// Volts at the input of a full-scale sample (32,768), or 0 while the input is not
// calibrated. The one place the analyser learns of the calibration.
double AnalyserVoltsPerFullScale(const Program& program);

struct LevelUnit {
    std::string Name;      // "dBFS" or "dBV"
    double OffsetDb = 0.0;  // added to a dBFS level
};

// dBV = dBFS + 20 log10(V / sqrt 2): a full-scale sine of peak V volts has V / sqrt 2
// volts rms.
LevelUnit AnalyserLevelUnit(const Program& program);
