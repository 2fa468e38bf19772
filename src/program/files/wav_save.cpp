#include "program/files/wav_save.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "program/files/file_dialogs.h"
#include "program/recording/status_text.h"
#include "program/shell/program.h"
#include "wav/wav_writer.h"

namespace {

// Writes the file; after a failure that came after the file was created, the
// truncated file is removed, so that no half-written sound is left behind under a
// name other programs would take for a whole recording. Only a regular file is
// removed: a device or pipe the user named stays.
WavWriteStep WriteWhole(const Program& program, const std::string& name,
                        std::span<const std::uint8_t> data) {
    const std::filesystem::path path(name);
    const WavWriteStep failed = WriteWavFile(path, RecordingRate(program), data);
    if (failed != WavWriteStep::None && failed != WavWriteStep::Create) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
            std::filesystem::remove(path, error);
        }
    }
    return failed;
}

}  // namespace

std::uint32_t RecordingRate(const Program& program) {
    const std::uint32_t recorded = program.Audio.PlaybackFormat.nSamplesPerSec;
    if (recorded > 0) return recorded;
    return static_cast<std::uint32_t>(std::max(program.SampleRate, 0));
}

void SaveBtnClick(Program& program) {
    std::string name;
    if (AskSaveFileName(program, name)) WriteRecordingWav(program, name);
}

bool WriteRecordingWav(Program& program, const std::string& name) {
    const std::size_t bytes =
        std::min<std::size_t>(program.RecordedBytes, program.RecordedData.ByteSize());
    const WavWriteStep failed = WriteWhole(program, name, {program.RecordedData.Data(), bytes});
    if (failed == WavWriteStep::None) {
        ShowStatusText(program, name + " Saved.");
        program.RecordingUnsaved = false;
        return true;
    }
    ShowStatusText(program, name + " not saved.");
    program.Services.Messages.ShowMessage(
        std::string(WavWriteErrorText(WavWriter::Recording, failed)) + name);
    return false;
}

bool WriteWavBlock(Program& program, const std::string& name, std::span<const std::uint8_t> data) {
    const WavWriteStep failed = WriteWhole(program, name, data);
    if (failed == WavWriteStep::None) return true;
    program.Services.Messages.ShowMessage(std::string(WavWriteErrorText(WavWriter::Block, failed)) +
                                          name);
    return false;
}
