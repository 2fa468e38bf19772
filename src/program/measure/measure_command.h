// The scope's measurements of WAV files from a script: no window, no sound server.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Measures each file and writes a header line and one CSV line per file to `out`
// (or, with `json`, an array with one object per file): file, rate (Hz), seconds,
// frequency (Hz), period (s), then peak to peak, RMS and mean in dBFS and in the
// volts of the 0.1 v Y-scope. A file that cannot be measured gets a line on `err`
// saying why; the others go on. Returns 0 when every file was measured, 1 when any
// was not, 2 when no file was named.
int RunMeasureCommand(const std::vector<std::string>& files, bool json, std::ostream& out,
                      std::ostream& err);
