// The recorder: RecordBtn starts capturing the sound input into one capture buffer
// long enough for MaxRecordSeconds, and stops it again; the timer's automatic stop,
// the input's loss and a load stop it the same way. At a stop the captured bytes
// become the current recording and its working copy (one shared block), and
// playback is prepared.
#pragma once

struct Program;

// Click of RecordBtn: stops the recording in Mode 2, starts one in every other mode
// (after asking when the recording held now was never saved).
void RecordBtnClick(Program& program);
// Stops the recording in progress (Mode 2) and keeps what was captured, as the
// button's stop does.
void StopRecording(Program& program);
