#include "program/shell/wiring.h"

#include "program/files/wav_load.h"
#include "program/files/wav_save.h"
#include "program/fourier/fourier_view.h"
#include "program/info/about_help.h"
#include "program/info/driver_report.h"
#include "program/playback/playback.h"
#include "program/recording/recorder.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/view/middle_edits.h"
#include "program/view/recorded_view.h"
#include "program/view/save_middle.h"

void WireHandlers(Program& program) {
    FormControls& form = program.Form;
    Program* p = &program;
    form.StartOscBtn.OnClick = [p] { StartOscBtnClick(*p); };
    for (TrackBar* bar : {&form.TrackBar1, &form.TrackBar2, &form.TrackBar3}) {
        bar->OnChange = [p] { TrackBar1Change(*p); };
    }
    form.OnTopBtn.OnClick = [p] { OnTopBtnClick(*p); };
    form.RadioGroup1.OnClick = [p] { RadioGroup1Click(*p); };
    form.RadioGroup2.OnClick = [p] { RadioGroup1Click(*p); };
    form.ScrollBar1.OnChange = [p] { ScrollBar1Change(*p); };
    form.Timer1.OnTimer = [p] { Timer1Timer(*p); };
    form.InfoBtn.OnClick = [p] { InfoBtnClick(*p); };
    form.AboutBtn.OnClick = [p] { AboutBtnClick(*p); };
    form.HelpBtn.OnClick = [p] { HelpBtnClick(*p); };
    form.RecordBtn.OnClick = [p] { RecordBtnClick(*p); };
    form.PlaySoundBtn.OnClick = [p] { PlaySoundBtnClick(*p); };
    form.SaveBtn.OnClick = [p] { SaveBtnClick(*p); };
    form.LoadBtn.OnClick = [p] { LoadBtnClick(*p); };
    form.ShowBtn.OnClick = [p] { ShowBtnClick(*p); };
    auto& menu = form.PopupMenu1;
    menu[PopupItem::SetMarkBegin1].OnClick = [p] { SetMarkBegin1Click(*p); };
    menu[PopupItem::SetMarkEnd1].OnClick = [p] { SetMarkEnd1Click(*p); };
    menu[PopupItem::ClearMarks1].OnClick = [p] { ClearMarks1Click(*p); };
    menu[PopupItem::SaveMiddle].OnClick = [p] { SaveMiddleClick(*p); };
    menu[PopupItem::ClearMiddle1].OnClick = [p] { ClearMiddleClick(*p, MiddleEdit::Press); };
    menu[PopupItem::ZeroMiddle1].OnClick = [p] { ClearMiddleClick(*p, MiddleEdit::Zero); };
    menu[PopupItem::PlayMiddle1].OnClick = [p] { PlayMiddle1Click(*p); };
    form.FSButton.OnClick = [p] { FSButtonClick(*p); };
    form.FCurveButton.OnClick = [p] { FCurveButtonClick(*p); };
}
