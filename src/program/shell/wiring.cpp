/*
 * Gives the form's controls closures that call the handlers with this program. Nearly all go
 * through Keeping, which adds the writing of changed settings after the handler returns.
 * WireHandlers assigns closures and runs none of them itself.
 */
#include "program/shell/wiring.h"

#include <functional>

#include "program/files/wav_load.h"
#include "program/files/wav_save.h"
#include "program/fourier/fourier_view.h"
#include "program/info/about_help.h"
#include "program/info/driver_report.h"
#include "program/playback/playback.h"
#include "program/recording/recorder.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/shell/kept_settings.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/view/middle_edits.h"
#include "program/view/recorded_view.h"
#include "program/view/save_middle.h"

namespace {

// The handler, then the settings it changed are written out, so that a program
// killed afterwards loses none of them.
template <class Handler>
std::function<void()> Keeping(Program* p, Handler handler) {
    // The closure holds a plain pointer to the program and a copy of the handler, so the program
    // must stay at its address as long as the controls can fire. If the handler throws, the
    // settings are not written by this call.
    return [p, handler] {
        handler(*p);
        StoreChangedSettings(*p);
    };
}

}  // namespace

void WireHandlers(Program& program) {
    FormControls& form = program.Form;
    Program* p = &program;
    form.StartOscBtn.OnClick = Keeping(p, StartOscBtnClick);
    // The three bars share one handler, which is not told which bar moved.
    for (TrackBar* bar : {&form.TrackBar1, &form.TrackBar2, &form.TrackBar3}) {
        bar->OnChange = Keeping(p, TrackBar1Change);
    }
    form.OnTopBtn.OnClick = Keeping(p, OnTopBtnClick);
    form.RadioGroup1.OnClick = Keeping(p, RadioGroup1Click);
    // RadioGroup1Click is right here too, since it runs FormResize, which reads RadioGroup2's
    // index.
    form.RadioGroup2.OnClick = Keeping(p, RadioGroup1Click);
    // The scroll bar and the timer bypass Keeping. A setting changed in either is written after
    // the next handler that goes through it.
    form.ScrollBar1.OnChange = [p] { ScrollBar1Change(*p); };
    form.Timer1.OnTimer = [p] { Timer1Timer(*p); };
    form.InfoBtn.OnClick = Keeping(p, InfoBtnClick);
    form.AboutBtn.OnClick = Keeping(p, AboutBtnClick);
    form.HelpBtn.OnClick = Keeping(p, HelpBtnClick);
    form.RecordBtn.OnClick = Keeping(p, RecordBtnClick);
    form.PlaySoundBtn.OnClick = Keeping(p, PlaySoundBtnClick);
    form.SaveBtn.OnClick = Keeping(p, SaveBtnClick);
    form.LoadBtn.OnClick = Keeping(p, LoadBtnClick);
    form.ShowBtn.OnClick = Keeping(p, ShowBtnClick);
    auto& menu = form.PopupMenu1;
    menu[PopupItem::SetMarkBegin1].OnClick = Keeping(p, SetMarkBegin1Click);
    menu[PopupItem::SetMarkEnd1].OnClick = Keeping(p, SetMarkEnd1Click);
    menu[PopupItem::ClearMarks1].OnClick = Keeping(p, ClearMarks1Click);
    menu[PopupItem::SaveMiddle].OnClick = Keeping(p, SaveMiddleClick);
    // Keeping passes the program alone, so a lambda supplies the second argument that tells Press
    // from Zero.
    menu[PopupItem::ClearMiddle1].OnClick =
        Keeping(p, [](Program& q) { ClearMiddleClick(q, MiddleEdit::Press); });
    menu[PopupItem::ZeroMiddle1].OnClick =
        Keeping(p, [](Program& q) { ClearMiddleClick(q, MiddleEdit::Zero); });
    menu[PopupItem::PlayMiddle1].OnClick = Keeping(p, PlayMiddle1Click);
    form.FSButton.OnClick = Keeping(p, FSButtonClick);
    form.FCurveButton.OnClick = Keeping(p, FCurveButtonClick);
}
