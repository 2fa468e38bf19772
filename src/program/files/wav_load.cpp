#include "program/files/wav_load.h"

#include <filesystem>
#include <span>

#include "program/files/file_dialogs.h"
#include "program/files/unsaved_recording.h"
#include "program/files/sound_file_status.h"
#include "program/recording/recorder.h"
#include "program/recording/status_text.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "samples/large_pages.h"
#include "sound_files/sound_file_decoder.h"
#include "wav/wav_reader.h"

namespace {

bool Refuse(Program& program, const std::string& name, std::string_view why = {}) {
    program.Services.Messages.ShowMessage(WavLoadFailedMessage(name, why));
    return false;
}

// Bytes a second for the status line: the header's nAvgBytesPerSec, or rate x block
// align where the header gives 0.
std::uint64_t StatusBytesPerSecond(const WavHeader& header) {
    if (header.nAvgBytesPerSec != 0) return header.nAvgBytesPerSec;
    return std::uint64_t{header.nSamplesPerSec} * header.nBlockAlign;
}

// Refusals of the WAV reader that another reader must not overrule: the file is
// damaged or cannot be read at all, whatever its format.
bool FinalRefusal(WavReadCheck check) {
    switch (check) {
        case WavReadCheck::CannotOpen:
        case WavReadCheck::ChunkBeyondFile:
        case WavReadCheck::DataTooLarge:
        case WavReadCheck::DataBeyondFile:
        case WavReadCheck::NoMemory:
        case WavReadCheck::ReadFailed:
        case WavReadCheck::CloseFailed:
            return true;
        default:
            return false;
    }
}

// A loaded sound of `bytes` bytes at `rate` (a rate of the table) becomes the
// recording, its working copy and the view.
void TakeSound(Program& program, SampleBlock sound, std::uint32_t bytes, std::int32_t rate,
               double seconds, const std::string& status, const std::string& remark) {
    program.SampleRate = rate;
    program.RecordedData = sound;
    program.RecordedBytes = bytes;
    program.RecordedSeconds = seconds;
    program.RecordingUnsaved = false;

    FormControls& form = program.Form;
    SetTrackBarSilently(form.TrackBar3, IndexOfSampleRate(program, rate));
    UpdateLabels(program);
    UpdateControlPanel(program);
    ApplyTimeBase(program);
    SetUpPlaybackFormat(program.Audio, program.SampleRate, program.RecordedSeconds,
                        program.Audio.LastResult);

    if (remark.empty()) {
        ShowStatusText(program, status);
    } else {
        ShowStatusText(program, status, remark);
    }
    form.ProgressBar1.SetPosition(0);
    form.ScrollBar1.SetPosition(0);
    form.ScrollBar1.SetRange(form.ScrollBar1.Min(), static_cast<int>(bytes));
    program.GridDirty = true;
    program.ShowFromMemory = true;
    program.RecordingCopyBytes = static_cast<std::int32_t>(bytes);
    program.RecordingCopy = sound;
    program.ShowData = std::move(sound);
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
    if (!AskFileChannel(program, name)) return;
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
    const std::filesystem::path path(name);
    const WavReadResult file = ReadWavFile(path, rates, intoBlock);
    if (file.Accepted()) {
        const std::int32_t rate = static_cast<std::int32_t>(file.header.nSamplesPerSec);
        if (!sound || IndexOfSampleRate(program, rate) == 0) return Refuse(program, name);
        const std::uint32_t bytes = file.soundBytes;
        TakeSound(program, std::move(sound), bytes, rate, file.Seconds(),
                  LoadedText(name, bytes, StatusBytesPerSecond(file.header)), {});
        return true;
    }
    if (FinalRefusal(file.check)) return Refuse(program, name, file.why);

    // Any other kind of sound file, or a WAV file of another format or rate.
    const SoundFileLoad other = DecodeSoundFile(path, program.FileChannel, rates, intoBlock);
    if (!other.Loaded || !sound || IndexOfSampleRate(program, other.Rate) == 0)
        return Refuse(program, name, other.Why);
    const std::uint64_t bytesPerSecond = std::uint64_t{2} * static_cast<std::uint32_t>(other.Rate);
    TakeSound(program, std::move(sound), other.Bytes, other.Rate,
              static_cast<double>(other.Bytes) / static_cast<double>(bytesPerSecond),
              LoadedText(name, other.Bytes, bytesPerSecond), ConversionRemark(other));
    return true;
}
