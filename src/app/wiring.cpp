/*
 * Connects the form's control events to the program's handlers. The lambdas keep a pointer to the
 * program, so it must stay at its address while controls can fire.
 */
#include "app/wiring.h"

#include "app/panel.h"
#include "app/program.h"
#include "scope/acquisition.h"
#include "scope/time_base.h"

void WireHandlers(Program& program) {
    FormControls& form = program.Form;
    Program* p = &program;
    form.StartOscBtn.OnClick = [p] { StartOscBtnClick(*p); };
    // Three bars share one handler, which is not told which moved.
    for (TrackBar* bar : {&form.TrackBar1, &form.TrackBar2, &form.TrackBar3}) {
        bar->OnChange = [p] { TrackBar1Change(*p); };
    }
    form.OnTopBtn.OnClick = [p] { OnTopBtnClick(*p); };
    form.RadioGroup1.OnClick = [p] { RadioGroup1Click(*p); };
    form.RadioGroup2.OnClick = [p] { RadioGroup1Click(*p); };
    form.ScrollBar1.OnChange = [p] { ScrollBar1Change(*p); };
    form.Timer1.OnTimer = [p] { Timer1Timer(*p); };
}
