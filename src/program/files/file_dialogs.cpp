#include "program/files/file_dialogs.h"

#include <optional>

#include "program/files/file_types.h"
#include "program/shell/program.h"

namespace {

bool AskFileName(Program& program, FileDialogRequest::Kind kind, std::string& name) {
    FileDialogRequest request;
    request.DialogKind = kind;
    request.Filter = DesktopFileFilter(BuildFileFilter(WavFileType, true));
    // Empty unless the command line named an existing directory; both dialogs start
    // there every time, also after the user went elsewhere.
    request.InitialDir = program.DataDirectory;
    std::optional<std::string> chosen = program.Services.Messages.AskFileName(request);
    if (!chosen) return false;
    name = std::move(*chosen);
    return true;
}

}  // namespace

bool AskSaveFileName(Program& program, std::string& name) {
    return AskFileName(program, FileDialogRequest::Kind::Save, name);
}

bool AskOpenFileName(Program& program, std::string& name) {
    return AskFileName(program, FileDialogRequest::Kind::Open, name);
}
