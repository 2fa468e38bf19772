// The capture input going away (the audio server stopped, a microphone pulled out)
// or no longer answering (a server stuck on a device), and coming back. The live
// scope then shows a status line in place of a trace that would only look live,
// and tries again to open the input: the device list is read afresh and the input
// chosen by the same rule as at start. A lost input is looked for every half
// second; a server that does not answer makes each try wait for it, so those
// tries thin out to one every few seconds. A recording in progress ends as a stop
// by its button does and keeps what was captured up to the failure.
#pragma once

#include <cstdint>
#include <string>

#include "audio/api/sound_layer.h"

struct Program;
struct AudioDevices;

constexpr std::uint32_t InputRetryMilliseconds = 500;
// The longest wait between two tries at a server that does not answer.
constexpr std::uint32_t InputRetryLimitMilliseconds = 4000;

struct InputLossValues {
    bool InputLost = false;     // waiting for the capture input to return
    std::string LostInputName;  // the input that went away
    // Why it is waited for: DSERR_NORESPONSE when its server did not answer,
    // another failure code when it went away.
    HRESULT InputFailure = DS_OK;
    std::uint32_t InputRetryTick = 0;  // when the next try to reopen it is due
    // The wait before that try: InputRetryMilliseconds, doubled after each try the
    // server did not answer, up to InputRetryLimitMilliseconds.
    std::uint32_t InputRetryDelay = InputRetryMilliseconds;
    std::int32_t InputRecoveries = 0;  // times the input came back during this run
};

// The status lines while the input is away and while it does not answer.
std::string InputLostText(const std::string& inputName);
std::string InputNotAnsweringText(const std::string& inputName);
// The remarks added to the stop text of a recording that the input's failure ended.
constexpr const char* RecordingCutRemark = "Ended early because the input was lost.";
constexpr const char* RecordingUnansweredRemark = "Ended early because the input did not answer.";
// The remark for the recording stopped now: empty unless the input's failure ended it.
std::string RecordingEndRemark(const Program& program);

// DS_OK while the capture ring captures; otherwise why not: the code of its failed
// status query (its device has gone, or its server does not answer), or
// DSERR_NODRIVER when there is no ring or it has stopped.
HRESULT CaptureInputFailure(AudioDevices& audio);
// The scope's input has failed with `failure`: the ring and the device are
// released, the status line is shown and the first try to reopen is due in
// InputRetryMilliseconds.
void NoteInputLost(Program& program, std::uint32_t now, HRESULT failure);
// Reads the device list again, chooses and opens the input and starts the scope's
// ring. On success the wait is over and the trace starts afresh from new samples
// only; otherwise InputFailure says why and the status line is shown (again).
// True on success.
bool ReopenInput(Program& program);
// Start pressed while the input is away: tries at once, and on failure waits
// InputRetryMilliseconds again before the next try.
void RetryInputNow(Program& program);
// The tick of the running scope while it waits for its input.
void InputWaitTick(Program& program, std::uint32_t now);
// The tick of a recording whose capture position query has failed: when the input
// has gone or does not answer, the recording is stopped as by its button, with
// the remark.
void CheckRecordingInput(Program& program);
