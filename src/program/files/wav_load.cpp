#include "program/files/wav_load.h"

#include <filesystem>
#include <span>

#include "program/files/file_dialogs.h"
#include "program/files/unsaved_recording.h"
#include "program/recording/recorder.h"
#include "program/recording/status_text.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "samples/large_pages.h"
#include "wav/wav_reader.h"

namespace {

bool Refuse(Program& program, const std::string& name) {
    program.Services.Messages.ShowMessage(WavLoadFailedMessage(name));
    return false;
}

// Bytes a second for the status line: the header's nAvgBytesPerSec, or rate x block
// align where the header gives 0.
std::uint64_t StatusBytesPerSecond(const WavHeader& header) {
    if (header.nAvgBytesPerSec != 0) return header.nAvgBytesPerSec;
    return std::uint64_t{header.nSamplesPerSec} * header.nBlockAlign;
}

}  // namespace

void LoadBtnClick(Program& program) {
    if (program.Mode == OperatingMode::ScopeRunning) {
        StopScope(program);
    } else if (program.Mode == OperatingMode::Recording) {
        // Keeps what was recorded so far, before the load replaces the capture.
        StopRecording(program);
    }
    if (!MayDiscardRecording(program)) return;
    std::string name;
    if (!AskOpenFileName(program, name)) return;
    LoadWavFile(program, name);
    program.Mode = OperatingMode::IdleWithRecording;
    UpdateControlPanel(program);
}

bool LoadWavFile(Program& program, const std::string& name) {
    const std::span<const std::int32_t> rates{program.SampleRateTable.data(),
                                              static_cast<std::size_t>(program.SampleRateCount)};
    // The sound is read straight into a block of its own, which becomes the
    // recording, its working copy and the view: a middle edit points all three at
    // the copy anyway, and a long file is held once. A refused file's block is let
    // go of here.
    SampleBlock sound = SampleBlock::Zeroed(0);
    const WavSoundMemory intoBlock = [&sound](std::uint32_t bytes) -> std::uint8_t* {
        sound = SampleBlock::Zeroed(bytes);
        if (!sound) return nullptr;
        AdviseLargePages(sound.Data(), bytes);
        return sound.Data();
    };
    const WavReadResult file = ReadWavFile(std::filesystem::path(name), rates, intoBlock);
    if (!file.Accepted() || !sound) return Refuse(program, name);
    const std::int32_t rateIndex =
        IndexOfSampleRate(program, static_cast<std::int32_t>(file.header.nSamplesPerSec));
    if (rateIndex == 0) return Refuse(program, name);

    const std::uint32_t bytes = file.soundBytes;
    program.SampleRate = static_cast<std::int32_t>(file.header.nSamplesPerSec);
    program.RecordedData = sound;
    program.RecordedBytes = bytes;
    program.RecordedSeconds = file.Seconds();
    program.RecordingUnsaved = false;

    FormControls& form = program.Form;
    SetTrackBarSilently(form.TrackBar3, rateIndex);
    UpdateLabels(program);
    UpdateControlPanel(program);
    ApplyTimeBase(program);
    SetUpPlaybackFormat(program.Audio, program.SampleRate, program.RecordedSeconds,
                        program.Audio.LastResult);

    ShowStatusText(program, name + " Loaded " + std::to_string(bytes) + " bytes. (" +
                                StatusSeconds(bytes, StatusBytesPerSecond(file.header)) +
                                " seconds)");
    form.ProgressBar1.SetPosition(0);
    form.ScrollBar1.SetPosition(0);
    form.ScrollBar1.SetRange(form.ScrollBar1.Min(), static_cast<int>(bytes));
    program.GridDirty = true;
    program.ShowFromMemory = true;
    program.RecordingCopyBytes = static_cast<std::int32_t>(bytes);
    program.RecordingCopy = sound;
    program.ShowData = std::move(sound);
    return true;
}
