/*
 * Asks the user for file names and for the channel of a sound file, through the program's message
 * service. The name questions all end in AskFileName, which picks the starting folder and
 * remembers the confirmed one separately for saving and opening. Cancelling any of them returns
 * false and leaves the caller's name and the remembered choices as they were.
 */
#include "program/files/file_dialogs.h"

#include <filesystem>
#include <optional>

#include "program/files/file_types.h"
#include "program/shell/program.h"
#include "sound_files/sound_file_decoder.h"

namespace {

bool AskFileName(Program& program, FileDialogRequest::Kind kind, const std::string& filter,
                 std::string& name) {
    FileDialogRequest request;
    request.DialogKind = kind;
    request.Filter = filter;
    // A folder named on the command line: both dialogs start there every time,
    // also after the user went elsewhere. Otherwise each starts where it was last
    // confirmed (empty at first: the dialog's own choice).
    std::string& lastFolder =
        kind == FileDialogRequest::Kind::Save ? program.LastSaveFolder : program.LastOpenFolder;
    request.InitialDir = program.DataDirectory.empty() ? lastFolder : program.DataDirectory;
    std::optional<std::string> chosen = program.Services.Messages.AskFileName(request);
    if (!chosen) return false;
    name = std::move(*chosen);
    // The folder is remembered even while DataDirectory overrides it. A name without a folder
    // keeps the earlier one.
    const std::string folder = std::filesystem::path(name).parent_path().string();
    if (!folder.empty()) lastFolder = folder;
    return true;
}

}  // namespace

bool AskSaveFileName(Program& program, std::string& name) {
    return AskSaveFileName(program, name, DesktopFileFilter(BuildFileFilter(WavFileType, true)));
}

bool AskSaveFileName(Program& program, std::string& name, const std::string& filter) {
    return AskFileName(program, FileDialogRequest::Kind::Save, filter, name);
}

bool AskOpenFileName(Program& program, std::string& name) {
    return AskFileName(program, FileDialogRequest::Kind::Open, OpenDialogFilter(), name);
}

bool AskFileChannel(Program& program, const std::string& name) {
    // A count below 2, whether from a mono file or one that gives no channels, needs no question.
    const int channels = SoundFileChannels(std::filesystem::path(name));
    if (channels < 2) return true;
    ChoiceQuestion question;
    question.Text = "The file has " + std::to_string(channels) +
                    " channels. Which one becomes the recording?";
    // The answers stand in the order of ChannelChoice's values, as the index is converted to and
    // from that type; changing one order means changing the other.
    question.Answers = {"Channel 1", "Channel 2", channels == 2 ? "Mix of both" : "Mix of all"};
    question.Preselected = static_cast<int>(program.FileChannel);
    const std::optional<int> answer = program.Services.Messages.AskChoice(question);
    // An index outside the answers is treated like a cancel, so FileChannel gets no value without
    // a meaning.
    if (!answer || *answer < 0 || *answer >= static_cast<int>(question.Answers.size())) return false;
    program.FileChannel = static_cast<ChannelChoice>(*answer);
    return true;
}
