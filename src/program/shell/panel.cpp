/*
 * Puts the buttons, labels, track bars and scroll bar in the state that the current mode calls
 * for, and rebuilds the drawing surface when the window's size or a radio group changes.
 * UpdateControlPanel reads the mode and the recording's values and doesn't change the mode, so
 * code that switches modes sets Mode first and then calls it. FormResize replaces the bitmaps
 * before it derives the trace size from them. The scroll bar and arrow keys move through a shown
 * recording, and the stay-on-top switch goes through one value that start-up can apply as well.
 */
#include "program/shell/panel.h"

#include <cmath>

#include "program/info/driver_report.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/scope/trace.h"
#include "program/shell/program.h"

namespace {

// The number is a count of bytes, not seconds: 88200 recorded bytes give "Play:88200".
void SetPlayCaption(Program& program) {
    program.Form.PlaySoundBtn.SetCaption("Play:" + std::to_string(program.RecordedBytes));
}

}  // namespace

std::string RecordCaption(double maxRecordSeconds) {
    return "Record (max " + std::to_string(std::lrint(maxRecordSeconds)) + " sec)";
}

// Works in two steps: a common state for the controls, then the changes for the mode. A control
// that one mode alters has to be restored in the common part, or it stays altered after the mode
// ends. RecordBtn's enabled state is outside that common part, so the cases set it themselves.
void UpdateControlPanel(Program& program) {
    FormControls& form = program.Form;
    const OperatingMode mode = program.Mode;
    // In other modes the caption is left as it was, so text set elsewhere survives a refresh.
    if (mode == OperatingMode::Idle || mode == OperatingMode::ShowingRecording)
        form.RecordBtn.SetCaption(RecordCaption(program.MaxRecordSeconds));

    form.ShowBtn.SetEnabled(false);
    form.PlaySoundBtn.SetEnabled(false);
    form.ScrollBar1.SetVisible(false);
    // Playing disables these same nine controls, and this loop is what gives them back afterwards;
    // keep the two lists alike.
    for (Control* c : std::initializer_list<Control*>{
             &form.StartOscBtn, &form.InfoBtn, &form.AboutBtn, &form.TrackBar1, &form.TrackBar2,
             &form.TrackBar3, &form.Label1, &form.Label2, &form.Label3}) {
        c->SetEnabled(true);
    }
    form.StartOscBtn.SetCaption("Start Oscilloscope");
    form.SaveBtn.SetEnabled(false);
    form.LoadBtn.SetEnabled(true);

    switch (mode) {
        case OperatingMode::ScopeRunning:
            form.StartOscBtn.SetCaption("Stop Oscilloscope");
            // Nothing to record while the input is away.
            form.RecordBtn.SetEnabled(!program.InputLost);
            form.LoadBtn.SetEnabled(false);
            break;
        // The common state stands as it is, and RecordBtn keeps whatever enabled state it had when
        // recording began.
        case OperatingMode::Recording:
            break;
        case OperatingMode::Playing:
            form.RecordBtn.SetEnabled(false);
            form.PlaySoundBtn.SetCaption("Stop Play");
            form.PlaySoundBtn.SetEnabled(true);
            for (Control* c : std::initializer_list<Control*>{
                     &form.StartOscBtn, &form.InfoBtn, &form.AboutBtn, &form.TrackBar1,
                     &form.TrackBar2, &form.TrackBar3, &form.Label1, &form.Label2, &form.Label3}) {
                c->SetEnabled(false);
            }
            break;
        case OperatingMode::ShowingRecording:
            form.RecordBtn.SetEnabled(false);
            form.ScrollBar1.SetVisible(true);
            form.TrackBar3.SetEnabled(false);
            form.Label3.SetEnabled(false);
            // The arrow keys' step needs the playback format of this recording.
            UpdateScreenTiming(program);
            PageScrollBar(program);
            form.SaveBtn.SetEnabled(true);
            form.PlaySoundBtn.SetEnabled(true);
            SetPlayCaption(program);
            break;
        // Covers Idle, DriverReport, AboutBox, IdleWithRecording and ScopeStopped. What they offer
        // depends on whether there is a recording, not on which of them it is.
        default:
            form.RecordBtn.SetEnabled(false);
            form.LoadBtn.SetEnabled(true);
            if (program.RecordedSeconds > 0) {
                // Stays 0 when there is no play buffer, which then reads as not playing and gives
                // the "Play:" caption.
                DWORD status = 0;
                if (program.Audio.PlayBuffer) {
                    program.Audio.LastResult = program.Audio.PlayBuffer->GetStatus(&status);
                }
                form.SaveBtn.SetEnabled(true);
                if (status & DSBSTATUS_PLAYING) {
                    form.PlaySoundBtn.SetCaption("Stop");
                } else {
                    SetPlayCaption(program);
                }
                form.PlaySoundBtn.SetEnabled(true);
                form.ShowBtn.SetEnabled(true);
            }
            break;
    }
}

void FormResize(Program& program) {
    FormControls& form = program.Form;
    // ClipRect comes first because ScratchRect is copied from it, and the old drawing objects are
    // released before new ones are made for the new size.
    SetFromRect(TRect{0, 0, form.PaintBox1.ClientWidth, form.PaintBox1.ClientHeight},
                program.Drawing.ClipRect);
    program.Drawing.ScratchRect.Assign(program.Drawing.ClipRect);
    program.Drawing.DoneDrawing();
    program.Drawing.InitDrawing();
    program.GridBitmap.Release();
    // Bound after InitDrawing, so that it refers to the new bitmap. A bitmap 800 wide and 500 high
    // gives a trace of 720 by 450.
    const BMFast& drawBitmap = *program.Drawing.DrawBitmap;
    program.GridBitmap.AssignFrom(drawBitmap);
    program.TraceWidth = static_cast<std::int32_t>(std::lrint(0.9 * drawBitmap.Width));
    program.TraceHeight = static_cast<std::int32_t>(std::lrint(0.9 * drawBitmap.Height));
    ApplyTimeBase(program);
    UpdateLabels(program);
    if (program.AutoStart) form.StartOscBtn.Click();
    // An index outside 0 to 2 keeps the previous scale.
    switch (form.RadioGroup2.ItemIndex()) {
        case 0:
            program.FrequencyScale = 100.0;
            break;
        case 1:
            program.FrequencyScale = 10.0;
            break;
        case 2:
            program.FrequencyScale = 1.0;
            break;
        default:
            break;
    }
    // No tick draws in this mode: the report is drawn again on the new bitmap.
    if (program.Mode == OperatingMode::DriverReport) DrawDriverReport(program);
}

// Serves both radio groups: FormResize reads RadioGroup2's index again and rebuilds the bitmaps.
void RadioGroup1Click(Program& program) {
    FormResize(program);
}

void ScrollBar1Change(Program& program) {
    program.GridDirty = true;
}

// With a ScrollStep of 4, an arrow key moves by 4 and Ctrl with it by 80. From position 30, Ctrl
// and left aim at -50, which the clamp turns into the bar's minimum.
void FormKeyDown(Program& program, int key, bool ctrl) {
    if (program.Mode != OperatingMode::ShowingRecording || (key != 37 && key != 39)) return;
    long step = program.ScrollStep;
    if (ctrl) step *= 20;
    ScrollBar& bar = program.Form.ScrollBar1;
    const long target = key == 37 ? bar.Position() - step : bar.Position() + step;
    bar.SetPosition(static_cast<int>(std::clamp<long>(target, bar.Min(), bar.Max())));
}

// A value other than 0 or 1 leaves both style and caption alone. The caption names the state a
// click leads to, not the present one.
void ApplyStayOnTop(Program& program) {
    FormControls& form = program.Form;
    if (program.StayOnTop == 0) {
        form.SetStyle(WindowStyle::Normal);
        form.OnTopBtn.SetCaption("On top");
    } else if (program.StayOnTop == 1) {
        form.SetStyle(WindowStyle::StayOnTop);
        form.OnTopBtn.SetCaption("Normal");
    }
}

// Toggles from the form's actual style rather than from StayOnTop, so the result is 0 or 1
// whatever the value was before.
void OnTopBtnClick(Program& program) {
    program.StayOnTop = program.Form.Style == WindowStyle::StayOnTop ? 0 : 1;
    ApplyStayOnTop(program);
}
