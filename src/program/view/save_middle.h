// Save Middle: the span between the marks of the recorded view, written as a WAV file.
#pragma once

struct Program;

// "SaveMiddle": in Mode 4, when the marks delimit a span of the working copy
// (MarkBegin <= MarkEnd, 2 x MarkEnd within RecordedBytes, RecordingCopyBytes and
// the copy itself), asks for a name and writes the 2 x (MarkEnd - MarkBegin) bytes
// from sample MarkBegin (an empty data part for equal marks). Saved, failed or
// cancelled, both marks then go back to 0. Marks that delimit no such span change
// nothing; outside Mode 4 the message is shown.
void SaveMiddleClick(Program& program);
