/*
 * Switches the program to the recorded view and keeps its two marks. Both set commands share
 * SetMarkFromPopup, which checks the mode and lets MarkFromScreenX turn the click into a sample
 * index using the scroll position and the trace's scale.
 */
#include "program/view/recorded_view.h"

#include <string>

#include "program/scope/acquisition.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "samples/middle_span.h"

namespace {

bool InModeOrSay(Program& program, bool allowed) {
    if (!allowed) program.Services.Messages.ShowMessage(std::string(NotInShowModeMessage));
    return allowed;
}

bool MarksMaySet(const Program& program) {
    return program.Mode == OperatingMode::ShowingRecording ||
           program.Mode == OperatingMode::IdleWithRecording;
}

// `mark` refers to the program's own MarkBegin or MarkEnd, which a refused mode leaves as it was.
void SetMarkFromPopup(Program& program, std::int32_t& mark) {
    if (!InModeOrSay(program, MarksMaySet(program))) return;
    MarkFromScreenX(program, mark, program.Form.PaintBox1.PopupX);
}

}  // namespace

void ShowBtnClick(Program& program) {
    if (!program.RecordedData) return;
    // The scope is stopped first, so the mode set on the next line is the one that holds, whatever
    // StopScope leaves.
    StopScope(program);
    program.Mode = OperatingMode::ShowingRecording;
    UpdateControlPanel(program);
}

void MarkFromScreenX(Program& program, std::int32_t& mark, std::int32_t x) {
    MarkView view;
    view.ScrollPosition = program.Form.ScrollBar1.Position();
    // The recording is counted in the mono format, 2 bytes a sample; the ring's own format may
    // have two channels and would give 4.
    view.BlockAlign = program.Audio.CaptureFormat.nBlockAlign;
    view.ClipWidth = program.Drawing.ClipRect.Width;
    view.TraceWidth = program.TraceWidth;
    view.SamplesPerPixel = program.SamplesPerPixel;
    // Bit 31 is clear, so the index fits the mark's 31 bits.
    mark = static_cast<std::int32_t>(MarkFromPaintBoxX(view, x));
}

void SetMarkBegin1Click(Program& program) {
    SetMarkFromPopup(program, program.MarkBegin);
}

void SetMarkEnd1Click(Program& program) {
    SetMarkFromPopup(program, program.MarkEnd);
}

void ClearMarks1Click(Program& program) {
    // Narrower than MarksMaySet: IdleWithRecording gets the message here.
    if (!InModeOrSay(program, program.Mode == OperatingMode::ShowingRecording)) return;
    program.MarkBegin = 0;
    program.MarkEnd = 0;
}
