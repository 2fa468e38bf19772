#include "program/scope/input_loss.h"

#include "program/recording/recorder.h"
#include "program/recording/status_text.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

std::string InputLostText(const std::string& inputName) {
    return "The input \"" + inputName + "\" is lost. Waiting for it to return ...";
}

bool CaptureInputGone(AudioDevices& audio) {
    if (!audio.CaptureBuffer) return true;
    DWORD status = 0;
    return audio.CaptureBuffer->GetStatus(&status) != DS_OK || (status & DSCBSTATUS_CAPTURING) == 0;
}

void NoteInputLost(Program& program, std::uint32_t now) {
    AudioDevices& audio = program.Audio;
    const bool wasWaiting = program.InputLost;
    program.InputLost = true;
    if (!wasWaiting) program.LostInputName = audio.CaptureDeviceName;
    // Stopping a failed ring ends its failure; a new ring is made on return.
    if (audio.CaptureBuffer) audio.CaptureBuffer->Stop();
    audio.CaptureBuffer.reset();
    audio.CaptureDevice.reset();
    program.InputRetryTick = now + InputRetryMilliseconds;
    ShowStatusText(program, InputLostText(program.LostInputName));
    UpdateControlPanel(program);
}

namespace {

// The input chosen by the rule of the start, opened; false when there is none or it
// cannot be opened. The name of the lost input stays until another is found.
bool ChooseInput(Program& program) {
    AudioDevices& audio = program.Audio;
    SoundSystem& sound = program.Services.Sound;
    return ChooseCaptureDevice(audio, sound) && OpenChosenCaptureDevice(audio, sound) == DS_OK;
}

}  // namespace

bool ReopenInput(Program& program) {
    AudioDevices& audio = program.Audio;
    if (program.LostInputName.empty()) program.LostInputName = audio.CaptureDeviceName;
    if (ChooseInput(program)) {
        // In Mode 1 this makes the scope's ring and starts it.
        ApplyTimeBase(program);
        if (!CaptureInputGone(audio)) {
            program.InputLost = false;
            program.LostInputName.clear();
            ++program.InputRecoveries;
            // The new ring starts at 0 with new sound; nothing from before the loss
            // is shown again.
            program.CaptureReadPos = 0;
            program.SampleCount = 0;
            program.GridDirty = true;
            UpdateControlPanel(program);
            return true;
        }
    }
    if (audio.CaptureBuffer) audio.CaptureBuffer->Stop();
    audio.CaptureBuffer.reset();
    audio.CaptureDevice.reset();
    program.InputLost = true;
    ShowStatusText(program, InputLostText(program.LostInputName));
    UpdateControlPanel(program);
    return false;
}

void InputWaitTick(Program& program, std::uint32_t now) {
    // Unsigned difference: right across the tick-count wrap.
    if (static_cast<std::int32_t>(now - program.InputRetryTick) < 0) {
        ShowStatusText(program, InputLostText(program.LostInputName));
        return;
    }
    program.InputRetryTick = now + InputRetryMilliseconds;
    ReopenInput(program);
}

void CheckRecordingInput(Program& program) {
    AudioDevices& audio = program.Audio;
    DWORD status = 0;
    if (!audio.CaptureBuffer || audio.CaptureBuffer->GetStatus(&status) == DS_OK) return;
    program.InputLost = true;
    program.LostInputName = audio.CaptureDeviceName;
    StopRecording(program);
}
