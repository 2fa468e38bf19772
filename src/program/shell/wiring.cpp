#include "program/shell/wiring.h"

#include "program/fourier/fourier_view.h"
#include "program/info/about_help.h"
#include "program/info/driver_report.h"
#include "program/playback/playback.h"
#include "program/recording/recorder.h"
#include "program/scope/acquisition.h"
#include "program/scope/time_base.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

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
    form.FSButton.OnClick = [p] { FSButtonClick(*p); };
    form.FCurveButton.OnClick = [p] { FCurveButtonClick(*p); };
    form.PopupMenu1[6].OnClick = [p] { PlayMiddle1Click(*p); };  // "Play Middle"
}
