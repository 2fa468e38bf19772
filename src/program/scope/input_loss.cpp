#include "program/scope/input_loss.h"

#include <algorithm>

#include "program/measure/trigger.h"
#include "program/recording/recorder.h"
#include "program/recording/status_text.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

namespace {

std::string InputWaitText(const Program& program) {
    return program.InputFailure == DSERR_NORESPONSE ? InputNotAnsweringText(program.LostInputName)
                                                    : InputLostText(program.LostInputName);
}

void ReleaseInput(AudioDevices& audio) {
    // Stopping a failed ring ends its failure; a new ring is made on return.
    if (audio.CaptureBuffer) audio.CaptureBuffer->Stop();
    audio.CaptureBuffer.reset();
    audio.CaptureDevice.reset();
}

}  // namespace

std::string InputLostText(const std::string& inputName) {
    return "The input \"" + inputName + "\" is lost. Waiting for it to return ...";
}

std::string InputNotAnsweringText(const std::string& inputName) {
    return "The input \"" + inputName + "\" does not answer. Waiting for it ...";
}

std::string RecordingEndRemark(const Program& program) {
    if (!program.InputLost) return {};
    return program.InputFailure == DSERR_NORESPONSE ? RecordingUnansweredRemark
                                                    : RecordingCutRemark;
}

HRESULT CaptureInputFailure(AudioDevices& audio) {
    if (!audio.CaptureBuffer) return DSERR_NODRIVER;
    DWORD status = 0;
    const HRESULT code = audio.CaptureBuffer->GetStatus(&status);
    if (code != DS_OK) return code;
    return (status & DSCBSTATUS_CAPTURING) != 0 ? DS_OK : DSERR_NODRIVER;
}

void NoteInputLost(Program& program, std::uint32_t now, HRESULT failure) {
    AudioDevices& audio = program.Audio;
    const bool wasWaiting = program.InputLost;
    program.InputLost = true;
    program.InputFailure = failure;
    if (!wasWaiting) program.LostInputName = audio.CaptureDeviceName;
    ReleaseInput(audio);
    program.InputRetryDelay = InputRetryMilliseconds;
    program.InputRetryTick = now + InputRetryMilliseconds;
    ShowStatusText(program, InputWaitText(program));
    UpdateControlPanel(program);
}

bool ReopenInput(Program& program) {
    AudioDevices& audio = program.Audio;
    SoundSystem& sound = program.Services.Sound;
    if (program.LostInputName.empty()) program.LostInputName = audio.CaptureDeviceName;
    // The name of the lost input stays until another is found.
    HRESULT failure = DSERR_NODRIVER;
    if (ChooseCaptureDevice(audio, sound)) {
        failure = OpenChosenCaptureDevice(audio, sound);
        // In Mode 1 this makes the scope's ring and starts it.
        if (failure == DS_OK) failure = ApplyTimeBase(program);
        if (failure == DS_OK) failure = CaptureInputFailure(audio);
    }
    if (failure == DS_OK) {
        program.InputLost = false;
        program.InputFailure = DS_OK;
        program.InputRetryDelay = InputRetryMilliseconds;
        program.LostInputName.clear();
        ++program.InputRecoveries;
        // The new ring starts at 0 with new sound; nothing from before the loss is
        // shown again, the trigger's screens included.
        program.CaptureReadPos = 0;
        program.SampleCount = 0;
        ForgetTriggerHistory(program);
        program.GridDirty = true;
        UpdateControlPanel(program);
        return true;
    }
    ReleaseInput(audio);
    program.InputLost = true;
    program.InputFailure = failure;
    ShowStatusText(program, InputWaitText(program));
    UpdateControlPanel(program);
    return false;
}

void RetryInputNow(Program& program) {
    program.InputRetryDelay = InputRetryMilliseconds;
    if (ReopenInput(program)) return;
    program.InputRetryTick = program.Services.Ticks.GetTickCount() + program.InputRetryDelay;
}

void InputWaitTick(Program& program, std::uint32_t now) {
    // Unsigned difference: right across the tick-count wrap.
    if (static_cast<std::int32_t>(now - program.InputRetryTick) < 0) {
        ShowStatusText(program, InputWaitText(program));
        return;
    }
    if (ReopenInput(program)) return;
    // Each try at a server that does not answer waits for it; the next try comes
    // later, so that the window mostly runs on undisturbed.
    program.InputRetryDelay =
        program.InputFailure == DSERR_NORESPONSE
            ? std::min(2 * program.InputRetryDelay, InputRetryLimitMilliseconds)
            : InputRetryMilliseconds;
    program.InputRetryTick = program.Services.Ticks.GetTickCount() + program.InputRetryDelay;
}

void CheckRecordingInput(Program& program) {
    AudioDevices& audio = program.Audio;
    DWORD status = 0;
    if (!audio.CaptureBuffer) return;
    const HRESULT code = audio.CaptureBuffer->GetStatus(&status);
    if (code == DS_OK) return;
    program.InputLost = true;
    program.InputFailure = code;
    program.LostInputName = audio.CaptureDeviceName;
    StopRecording(program);
}
