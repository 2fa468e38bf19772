// Key E and the Export menu's CSV item: the samples on screen, or in the recorded
// view the span between the marks, saved as CSV through the save dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "program/files/samples_csv.h"

struct Program;

struct SamplesToExport {
    std::vector<std::int16_t> Samples;
    SamplesCsvScale Scale;
};

// What the export takes now: in the recorded view with both marks set and apart,
// the samples from the begin mark up to the end mark, timed from the recording's
// start; otherwise the samples on screen (the recorded view's page timed from the
// recording's start, the live scope's screen from 0). Volts on the Y-scope's scale.
SamplesToExport SamplesForExport(const Program& program);

// Takes the samples, asks for a name and writes them; a failed write gets a message.
void ExportSamplesClick(Program& program);
