/*
 * Checks the mode, the working copy and the marks, runs the edit on the copy's samples, then makes
 * the view and the recording refer to that same block.
 */
#include "program/view/middle_edits.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/view/recorded_view.h"

namespace {

bool InShowModeOrSay(Program& program) {
    if (program.Mode == OperatingMode::ShowingRecording) return true;
    program.Services.Messages.ShowMessage(std::string(NotInShowModeMessage));
    return false;
}

// The copy's bytes that RecordingCopyBytes counts, never more than the block holds.
std::int64_t CopyBytesHeld(const Program& program) {
    return std::clamp<std::int64_t>(program.RecordingCopyBytes, 0,
                                    static_cast<std::int64_t>(program.RecordingCopy.ByteSize()));
}

}  // namespace

void ClearMiddleClick(Program& program, MiddleEdit kind) {
    EditMiddle(program, kind);
}

void EditMiddle(Program& program, MiddleEdit kind) {
    if (!InShowModeOrSay(program)) return;
    if (!program.RecordingCopy) return;
    // Only whole samples count: 7 bytes held give 3 samples of 2 bytes.
    const auto samples = program.RecordingCopy.Samples().first(
        static_cast<std::size_t>(CopyBytesHeld(program) / SampleBlock::SampleBytes));
    const auto n = static_cast<std::int64_t>(samples.size());
    const std::int64_t b = program.MarkBegin;
    const std::int64_t e = program.MarkEnd;
    // Marks are sample indexes, so with 1000 samples 999 is the last one accepted. A begin mark
    // after the end mark passes here and is left to the edit.
    if (b < 0 || e < 0 || b >= n || e >= n) return;
    program.ShowData = program.RecordingCopy;
    ::EditMiddle(kind, samples, b, e);
    // After a second edit ShowData still holds the same block, so the handle cannot show that the
    // samples changed; this count can.
    ++program.ShowDataEdits;
    program.RecordedData = program.ShowData;
    program.RecordingUnsaved = true;
    program.ShowFromMemory = true;
    UpdateControlPanel(program);
}
