/*
 * Finds the span between the marks in the working copy, asks for a file name and writes the span,
 * all within one call.
 */
#include "program/view/save_middle.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "program/files/file_dialogs.h"
#include "program/files/wav_save.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/view/recorded_view.h"
#include "samples/middle_span.h"

void SaveMiddleClick(Program& program) {
    if (program.Mode != OperatingMode::ShowingRecording) {
        program.Services.Messages.ShowMessage(std::string(NotInShowModeMessage));
        return;
    }
    // This handle keeps the copy alive while the dialog is open, whatever happens to
    // the program's own handle meanwhile.
    const SampleBlock source = program.RecordingCopy;
    // The smaller byte count wins: 1000 recorded and 800 copied give 800. A negative copy count is
    // taken as 0.
    const std::int64_t limit = std::min<std::int64_t>(
        program.RecordedBytes, std::max<std::int64_t>(program.RecordingCopyBytes, 0));
    const auto span = SaveMiddleSpan(source, program.MarkBegin, program.MarkEnd, limit);
    if (!span) return;
    std::string name;
    if (AskSaveFileName(program, name)) WriteWavBlock(program, name, *span);
    // A cancelled dialog or a failed write arrives here too, while the returns above keep the
    // marks.
    program.MarkBegin = 0;
    program.MarkEnd = 0;
    UpdateControlPanel(program);
}
