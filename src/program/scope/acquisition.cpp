#include "program/scope/acquisition.h"

#include <cmath>
#include <cstring>

#include "program/analyser/analyser_view.h"
#include "program/files/unsaved_recording.h"
#include "program/measure/trigger.h"
#include "program/recording/recorder.h"
#include "program/scope/calibration_run.h"
#include "program/scope/input_loss.h"
#include "program/scope/lost_sound.h"
#include "program/scope/time_base.h"
#include "program/scope/trace.h"
#include "program/scope/two_channels.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

void StopScope(Program& program) {
    if (program.Mode != OperatingMode::ScopeRunning) return;
    // The capture ring keeps running; the next ApplyTimeBase or recording stops it.
    program.AutoStart = false;
    program.Mode = OperatingMode::ScopeStopped;
    UpdateControlPanel(program);
}

void StartOscBtnClick(Program& program) {
    if (program.Mode == OperatingMode::ScopeRunning) {
        StopScope(program);
        return;
    }
    if (!MayDiscardRecording(program)) return;
    FormControls& form = program.Form;
    program.AutoStart = false;
    program.Mode = OperatingMode::ScopeRunning;
    program.ShowFromMemory = false;
    form.Timer1.SetEnabled(true);
    program.RecordedData.Reset();
    program.RecordedBytes = 0;
    program.RecordingUnsaved = false;
    form.RecordBtn.SetCaption(RecordCaption(program.MaxRecordSeconds));
    form.ProgressBar1.SetPosition(0);
    form.ShowBtn.SetEnabled(false);
    program.RecordedSeconds = 0.0;
    program.ScopeRingStarting = true;
    // An input that went away is looked for again at once.
    if (program.InputLost) {
        RetryInputNow(program);
    } else {
        ApplyTimeBase(program);
    }
    // A start whose input could not be found opened no ring: the next ring, opened
    // later, is not a start's.
    program.ScopeRingStarting = false;
    UpdateControlPanel(program);
}

namespace {

void RecordingTick(Program& program, std::uint32_t now) {
    FormControls& form = program.Form;
    const std::uint32_t elapsed = now - program.RecordStartTick;
    if (elapsed > 0.98 * program.MaxRecordSeconds * 1000) {
        // Stopped as by its button: the stop sets the panel, Show included.
        StopRecording(program);
        return;
    }
    if (program.Audio.CaptureBuffer) {
        DWORD cursor = 0;
        if (program.Audio.CaptureBuffer->GetCurrentPosition(&cursor, nullptr) == DS_OK) {
            form.ProgressBar1.SetMax(
                static_cast<int>(program.Audio.CaptureBufferDesc.dwBufferBytes));
            form.ProgressBar1.SetPosition(static_cast<int>(cursor));
        } else {
            CheckRecordingInput(program);
            // Ended by the loss: the stop has set the panel, Show included.
            if (program.Mode != OperatingMode::Recording) return;
        }
    }
    form.ShowBtn.SetEnabled(false);
}

void PlayingTick(Program& program) {
    AudioDevices& audio = program.Audio;
    DWORD status = 0;
    if (audio.PlayBuffer && audio.PlayBuffer->GetStatus(&status) == DS_OK &&
        (status & DSBSTATUS_PLAYING)) {
        DWORD cursor = 0;
        audio.PlayBuffer->GetCurrentPosition(&cursor, nullptr);
        program.Form.ProgressBar1.SetMax(static_cast<int>(audio.PlaybackBufferDesc.dwBufferBytes));
        program.Form.ProgressBar1.SetPosition(static_cast<int>(cursor));
        const WAVEFORMATEX& format = audio.PlaybackFormat;
        const double end = static_cast<double>(format.nSamplesPerSec) * program.RecordedSeconds *
                           format.nBlockAlign;
        if (cursor < end) return;
    }
    program.Mode = OperatingMode::IdleWithRecording;
    UpdateControlPanel(program);
}

// The playing mode ends once the cursor has passed the recording's end, while the
// buffer may still sound its last part (the server's own buffer, or a buffer longer
// than the recording): the button then reads "Stop". Once the buffer has ended it
// offers playing again.
void PlayedTailTick(Program& program) {
    if (program.Form.PlaySoundBtn.Caption() != "Stop") return;
    DWORD status = 0;
    if (program.Audio.PlayBuffer && program.Audio.PlayBuffer->GetStatus(&status) == DS_OK &&
        (status & DSBSTATUS_PLAYING))
        return;
    UpdateControlPanel(program);
}

}  // namespace

void Timer1Timer(Program& program) {
    if (program.LastTick == 0) {
        program.LastTick = program.Services.Ticks.GetTickCount();
        return;
    }
    const std::uint32_t now = program.Services.Ticks.GetTickCount();
    program.LastTick = now;
    AgeSoundLostMark(program, now);
    AgeChannelNotice(program, now);
    // Channel 2 is captured only by the scope's own ring: a recording, its view, a
    // playback or a loaded file have channel 1 alone.
    if (program.Mode != OperatingMode::ScopeRunning && program.Mode != OperatingMode::ScopeStopped)
        program.Channel2Active = false;
    HRESULT result = DS_OK;
    switch (program.Mode) {
        case OperatingMode::ScopeRunning:
            if (program.InputLost) {
                InputWaitTick(program, now);
                break;
            }
            ReadCapture(program, result);
            if (const HRESULT failure = CaptureInputFailure(program.Audio); failure != DS_OK) {
                NoteInputLost(program, now, failure);
                break;
            }
            ShowTriggeredScreen(program);
            UpdateScreenTiming(program);
            ComposeViewFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
            ShowFrame(program);
            break;
        case OperatingMode::Recording:
            RecordingTick(program, now);
            break;
        case OperatingMode::Playing:
            PlayingTick(program);
            break;
        case OperatingMode::IdleWithRecording:
            PlayedTailTick(program);
            break;
        case OperatingMode::ShowingRecording:
            UpdateScreenTiming(program);
            ReadShownPage(program, result);
            ComposeViewFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
            ShowFrame(program);
            program.Form.ScrollBar1.SmallChange = static_cast<std::int16_t>(program.ScrollStep);
            break;
        case OperatingMode::ScopeStopped:
            UpdateScreenTiming(program);
            ComposeViewFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
            ShowFrame(program);
            break;
        default:
            break;
    }
    CalibrationTick(program);
}

namespace {

// Channel 1's samples go wherever the one-channel scope's go; channel 2's (null
// without it) go into ScopeBuffer2 and its trigger history, in step.
void AppendChannels(Program& program, const std::int16_t* channel1, const std::int16_t* channel2,
                    std::size_t count) {
    KeepTriggerHistory(program, channel1, channel2, count);
    FeedAnalyser(program, channel1, count);
    FeedCalibration(program, channel1, count);
    const std::size_t offset = static_cast<std::size_t>(program.SampleCount) * sizeof(std::int16_t);
    const std::size_t bytes = count * sizeof(std::int16_t);
    // ScopeBuffer holds a whole recording's worth; a ring never delivers more.
    if (offset + bytes > program.ScopeBuffer.ByteSize()) return;
    std::memcpy(program.ScopeBuffer.Bytes() + offset, channel1, bytes);
    if (channel2 != nullptr && offset + bytes <= program.ScopeBuffer2.ByteSize())
        std::memcpy(program.ScopeBuffer2.Bytes() + offset, channel2, bytes);
    program.SampleCount += static_cast<std::int32_t>(count);
}

}  // namespace

void AppendSamples(Program& program, const void* source, std::uint32_t bytes) {
    if (ReadsTwoChannels(program)) {
        const std::size_t frames = SplitFrames(program, source, bytes);
        AppendChannels(program, program.FrameSplit1.data(), program.FrameSplit2.data(), frames);
        return;
    }
    const std::uint32_t blockAlign = program.Audio.CaptureFormat.nBlockAlign;
    if (blockAlign == 0) return;
    AppendChannels(program, static_cast<const std::int16_t*>(source), nullptr, bytes / blockAlign);
}

void ReadCapture(Program& program, HRESULT& result) {
    AudioDevices& audio = program.Audio;
    if (!audio.CaptureBuffer) return;
    DWORD cursor = 0;
    result = audio.CaptureBuffer->GetCurrentPosition(&cursor, nullptr);
    // Sound was lost since the last read: what is held would join two moments.
    if (result == DSERR_CAPTURELAPPED) {
        DropLostSound(program, cursor);
        return;
    }
    if (result != DS_OK) return;

    const auto ring = static_cast<std::int64_t>(audio.CaptureBufferDesc.dwBufferBytes);
    const std::int64_t readPos = program.CaptureReadPos;
    const std::int64_t bytes = cursor >= readPos ? cursor - readPos : ring - readPos + cursor;
    if (bytes > 0) {
        void* region1 = nullptr;
        void* region2 = nullptr;
        DWORD bytes1 = 0;
        DWORD bytes2 = 0;
        result = audio.CaptureBuffer->Lock(static_cast<DWORD>(readPos), static_cast<DWORD>(bytes),
                                           &region1, &bytes1, &region2, &bytes2, 0);
        // Lost after the position query: the span read up to the cursor has a gap.
        if (result == DSERR_CAPTURELAPPED) {
            DropLostSound(program, cursor);
            return;
        }
        if (result == DS_OK) {
            AppendSamples(program, region1, bytes1);
            if (region2 != nullptr) AppendSamples(program, region2, bytes2);
            result = audio.CaptureBuffer->Unlock(region1, bytes1, region2, bytes2);
        }
    }
    if (program.SampleCount > program.ScreenSamples) {
        const std::int32_t keep = program.ScreenSamples;
        std::int16_t* samples = program.ScopeBuffer.Samples();
        std::memmove(samples, samples + (program.SampleCount - keep),
                     static_cast<std::size_t>(keep) * sizeof(std::int16_t));
        if (ReadsTwoChannels(program) &&
            program.ScopeBuffer2.ByteSize() == program.ScopeBuffer.ByteSize()) {
            std::int16_t* samples2 = program.ScopeBuffer2.Samples();
            std::memmove(samples2, samples2 + (program.SampleCount - keep),
                         static_cast<std::size_t>(keep) * sizeof(std::int16_t));
        }
        program.SampleCount = keep;
    }
    program.CaptureReadPos = static_cast<std::int32_t>(cursor);
}

void ReadShownPage(Program& program, HRESULT& result) {
    AudioDevices& audio = program.Audio;
    const std::int32_t blockAlign = audio.CaptureFormat.nBlockAlign;
    if (blockAlign == 0) return;
    program.ShowOffset = blockAlign * (program.Form.ScrollBar1.Position() / blockAlign);
    const std::size_t screenBytes = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(program.ScreenBytes, 0)), program.ScopeBuffer.ByteSize());

    if (!program.ShowFromMemory) {
        if (!audio.CaptureBuffer) return;
        void* region1 = nullptr;
        void* region2 = nullptr;
        DWORD bytes1 = 0;
        DWORD bytes2 = 0;
        result = audio.CaptureBuffer->Lock(static_cast<DWORD>(program.ShowOffset),
                                           static_cast<DWORD>(screenBytes), &region1, &bytes1,
                                           &region2, &bytes2, 0);
        if (result != DS_OK) return;
        std::memcpy(program.ScopeBuffer.Bytes(), region1, bytes1);
        program.SampleCount = static_cast<std::int32_t>(bytes1) / blockAlign;
        result = audio.CaptureBuffer->Unlock(region1, bytes1, region2, bytes2);
        return;
    }

    const std::int64_t copyBytes = program.RecordingCopyBytes;
    std::int64_t length = static_cast<std::int64_t>(screenBytes) - 1;
    if (program.ShowOffset + length >= copyBytes) length = copyBytes - program.ShowOffset;
    std::memset(program.ScopeBuffer.Bytes(), 0, screenBytes);
    // The shown block may be shorter than the copy's size says (a load that kept
    // an older copy); nothing past its end is read.
    const auto shownBytes = static_cast<std::int64_t>(program.ShowData.ByteSize());
    if (length > 0 && program.ShowOffset < shownBytes) {
        std::memcpy(program.ScopeBuffer.Bytes(), program.ShowData.Data() + program.ShowOffset,
                    static_cast<std::size_t>(std::min(length, shownBytes - program.ShowOffset)));
    }
    program.SampleCount = length > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(
                                           length / blockAlign, copyBytes / blockAlign))
                                     : 0;
}
