// The recorder: RecordBtn starts capturing the sound input into one capture buffer
// long enough for MaxRecordSeconds, and stops it again; the timer's automatic stop
// clicks the same button. At a stop the captured bytes become the current
// recording and its working copy (one shared block), and playback is prepared.
#pragma once

struct Program;

// Click of RecordBtn: stops the recording in Mode 2, starts one in every other mode.
void RecordBtnClick(Program& program);
