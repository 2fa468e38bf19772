/*
 * Routes typed keys and the Ctrl click to the functions that change the trigger, sweep, cursors,
 * calibration and views; the only state it changes directly is the readout's.
 */
#include "program/measure/measure_keys.h"

#include "program/analyser/analyser_view.h"
#include "program/measure/cursors.h"
#include "program/measure/trigger.h"
#include "program/scope/calibration_run.h"
#include "program/scope/channel_view_keys.h"
#include "program/scope/two_channels.h"
#include "program/shell/program.h"

void MeasureKeyPress(Program& program, char key) {
    switch (key) {
        case 'T':
            CycleTrigger(program);
            break;
        case 'N':
            CycleSweep(program);
            break;
        case 'O':
            ArmSingle(program);
            break;
        case '[':
            // One step is ten percentage points of the screen's width, the same unit a drag of the
            // trigger marker passes.
            MoveTriggerPoint(program, -1);
            break;
        case ']':
            MoveTriggerPoint(program, 1);
            break;
        case '{':
            StepHoldoff(program, -1);
            break;
        case '}':
            StepHoldoff(program, 1);
            break;
        case 'C':
            CycleCursors(program);
            break;
        case 'K':
            CalibrateKeyPress(program);
            break;
        case 'M':
            program.ReadoutShown = !program.ReadoutShown;
            // RenderReadout keeps a line that is not empty for up to ReadoutInterval, so without
            // this a readout hidden and quickly shown again could bring back old figures.
            program.ReadoutLine.Clear();  // measured at once when shown again
            break;
        case 'V':
        case 'v':
            CycleView(program);
            break;
        case 'X':
        case 'P':
        case 'Y':
        case 'H':
        case 'U':
        case 'J':
        case 'x':
        case 'p':
        case 'y':
        case 'h':
        case 'u':
        case 'j':
            // The key goes on in the case it was typed; both cases land here.
            ChannelViewKeyPress(program, key);
            break;
        case '2':
            ToggleChannel2(program);
            break;
        default:
            break;
    }
}

void MeasureCtrlKeyPress(Program& program, char key) {
    // O and T do something else without Ctrl, so a key must go to one handler only.
    if (key == 'O') ForceTrigger(program);
    if (key == 'T') ToggleTriggerChannel(program);
}

void PaintBoxCtrlClick(Program& program, std::int32_t /*x*/, std::int32_t y) {
    SetTriggerLevelAtRow(program, y);
}
