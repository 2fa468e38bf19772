// The capture input going away (the audio server stopped, a microphone pulled out)
// and coming back. The live scope then shows a status line in place of a trace
// that would only look live, and tries every half second to open the input again:
// the device list is read afresh and the input chosen by the same rule as at
// start. A recording in progress ends as a stop by its button does and keeps what
// was captured up to the loss.
#pragma once

#include <cstdint>
#include <string>

#include "audio/api/sound_layer.h"

struct Program;
struct AudioDevices;

struct InputLossValues {
    bool InputLost = false;            // waiting for the capture input to return
    std::string LostInputName;         // the input that went away
    std::uint32_t InputRetryTick = 0;  // when the next try to reopen it is due
    std::int32_t InputRecoveries = 0;  // times the input came back during this run
};

constexpr std::uint32_t InputRetryMilliseconds = 500;

// The status line while the input is away.
std::string InputLostText(const std::string& inputName);
// The remark added to the stop text of a recording that the loss ended.
constexpr const char* RecordingCutRemark = "Ended early because the input was lost.";

// True when the capture ring no longer captures: there is none, its status query
// fails (its device has gone) or it has stopped.
bool CaptureInputGone(AudioDevices& audio);
// The scope's input has gone: the ring and the device are released, the status
// line is shown and the first try to reopen is due in InputRetryMilliseconds.
void NoteInputLost(Program& program, std::uint32_t now);
// Reads the device list again, chooses and opens the input and starts the scope's
// ring. On success the wait is over and the trace starts afresh from new samples
// only; otherwise the status line is shown (again). True on success.
bool ReopenInput(Program& program);
// The tick of the running scope while it waits for its input.
void InputWaitTick(Program& program, std::uint32_t now);
// The tick of a recording whose capture position query has failed: when the input
// has gone, the recording is stopped as by its button, with the remark.
void CheckRecordingInput(Program& program);
