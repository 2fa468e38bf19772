#include "program/recording/recorder.h"

#include <algorithm>
#include <span>
#include <string>

#include "program/files/unsaved_recording.h"
#include "program/recording/status_text.h"
#include "program/scope/acquisition.h"
#include "program/scope/two_channels.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

namespace {

// Bytes a second of the capture format, as the recording's length is measured.
std::uint32_t CaptureBytesPerSecond(const WAVEFORMATEX& format) {
    return format.nChannels * format.nSamplesPerSec * (format.wBitsPerSample / 8u);
}

void StartRecording(Program& program) {
    FormControls& form = program.Form;
    AudioDevices& audio = program.Audio;
    StopScope(program);
    if (audio.CaptureBuffer && audio.CaptureBuffer->Stop() != DS_OK) return;

    const WAVEFORMATEX& format = audio.CaptureFormat;
    // While channel 2 is shown the recording still takes channel 1 alone.
    const std::string channels =
        program.Channel2Active ? std::string(" (") + RecordingChannel1Remark + ")" : "";
    ShowStatusText(program, "RECORDING " +
                                std::to_string(format.nBlockAlign * format.nSamplesPerSec) +
                                " bytes per second" + channels + " ...");
    form.RecordBtn.SetCaption("Stop..");
    form.RecordBtn.SetEnabled(true);
    for (Control* c : std::initializer_list<Control*>{
             &form.PlaySoundBtn, &form.StartOscBtn, &form.InfoBtn, &form.AboutBtn, &form.TrackBar1,
             &form.TrackBar2, &form.TrackBar3, &form.Label1, &form.Label2, &form.Label3}) {
        c->SetEnabled(false);
    }

    // Releases the scope's ring (a failed creation leaves none, and the next click
    // tries again; a later failure inside leaves a usable buffer).
    HRESULT result = DS_OK;
    OpenCaptureBuffer(audio, program.SampleRate, result, program.MaxRecordSeconds,
                      RecordingRing(program));
    // The scope's two-channel ring is gone: what is drawn from now on is channel 1's.
    program.Channel2Active = false;
    if (!audio.CaptureBuffer) return;
    program.RecordStartTick = program.Services.Ticks.GetTickCount();
    // One pass: the capture ends by itself when the buffer is full.
    if (audio.CaptureBuffer->Start(0) != DS_OK) return;
    program.RecordedSeconds = 0.0;
    program.Mode = OperatingMode::Recording;
}

// Takes the bytes captured up to `position` as the recording and its working copy,
// which are one shared block: the recording stays valid after the capture buffer
// is replaced. False when the step ended the stop early (the unlock failed).
bool TakeRecording(Program& program, DWORD position) {
    AudioDevices& audio = program.Audio;
    const WAVEFORMATEX& format = audio.CaptureFormat;
    // Whole frames only, and never past the buffer, whatever the cursor said.
    const DWORD blockAlign = std::max<DWORD>(format.nBlockAlign, 1);
    position = std::min(position, audio.CaptureBufferDesc.dwBufferBytes);
    position -= position % blockAlign;

    program.RecordedData.Reset();
    program.RecordedBytes = 0;
    void* region1 = nullptr;
    DWORD bytes1 = 0;
    if (audio.CaptureBuffer->Lock(0, position, &region1, &bytes1, nullptr, nullptr, 0) != DS_OK) {
        return true;
    }
    // A copy that cannot be had counts as a failed lock: no recording, no abort.
    SampleBlock copy = SampleBlock::CopyOf({static_cast<const std::uint8_t*>(region1), bytes1});
    const bool copied = static_cast<bool>(copy);
    if (copied) {
        program.RecordedData = copy;
        program.RecordedBytes = bytes1;
        program.RecordingUnsaved = bytes1 > 0;
        const std::uint32_t bytesPerSecond = CaptureBytesPerSecond(format);
        program.RecordedSeconds =
            bytesPerSecond > 0 ? static_cast<double>(bytes1) / bytesPerSecond : 0.0;
        program.RecordingCopyBytes = static_cast<std::int32_t>(bytes1);
        program.RecordingCopy = std::move(copy);
    }
    if (audio.CaptureBuffer->Unlock(region1, bytes1, nullptr, 0) != DS_OK) return !copied;
    if (copied) {
        SetUpPlaybackFormat(audio, program.SampleRate, program.RecordedSeconds, audio.LastResult);
    }
    return true;
}

}  // namespace

void StopRecording(Program& program) {
    FormControls& form = program.Form;
    AudioDevices& audio = program.Audio;
    program.ShowFromMemory = false;
    program.RecordingCopy.Reset();
    program.RecordingCopyBytes = 0;
    program.Mode = OperatingMode::IdleWithRecording;

    DWORD position = 0;
    if (!audio.CaptureBuffer || audio.CaptureBuffer->Stop() != DS_OK ||
        audio.CaptureBuffer->GetCurrentPosition(&position, nullptr) != DS_OK) {
        return;
    }
    if (!TakeRecording(program, position)) return;

    const std::uint32_t bytesPerSecond = CaptureBytesPerSecond(audio.CaptureFormat);
    // A recording that the input's loss ended keeps what came before and says why.
    const bool firstChannel = (audio.CaptureBufferDesc.dwFlags & DSCBCAPS_FIRSTCHANNEL) != 0;
    ShowStatusText(program,
                   "Stopped. Press \"PLAY\" to hear " + std::to_string(program.RecordedBytes) +
                       " bytes. (" + StatusSeconds(program.RecordedBytes, bytesPerSecond) +
                       " seconds" +
                       (firstChannel ? std::string(", ") + RecordingChannel1Remark : "") + ")",
                   RecordingEndRemark(program));
    form.ProgressBar1.SetPosition(0);
    form.ScrollBar1.SetPosition(0);
    if (program.RecordedBytes > 0) {
        form.ScrollBar1.SetRange(form.ScrollBar1.Min(), static_cast<int>(program.RecordedBytes));
    }
    UpdateControlPanel(program);
}

void RecordBtnClick(Program& program) {
    if (program.Mode == OperatingMode::Recording) {
        StopRecording(program);
    } else {
        if (!MayDiscardRecording(program)) return;
        program.ShowFromMemory = false;
        StartRecording(program);
    }
}
