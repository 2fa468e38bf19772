/*
 * Maps letter keys to changes of the XY switch, the fade time and the channel positions held in
 * Program, and words the button captions from that same state. ChannelViewKeyPress only
 * dispatches; the functions it calls carry their own checks, so they can also be called directly.
 * The captions are worked out at each call and nothing is cached.
 */
#include "program/scope/channel_view_keys.h"

#include <cctype>

#include "program/recording/status_text.h"
#include "program/scope/channel_positions.h"
#include "program/scope/xy_persistence.h"
#include "program/shell/program.h"

bool ChannelViewKeyPress(Program& program, char key) {
    // The cast keeps a negative char out of std::toupper, whose behaviour is undefined for one.
    switch (std::toupper(static_cast<unsigned char>(key))) {
        case 'X':
            ToggleXy(program);
            return true;
        case 'P':
            CycleXyFade(program);
            return true;
        // Y, H, U and J count as taken even while MoveChannel changes nothing.
        case 'Y':
            MoveChannel(program, 1, 1);
            return true;
        case 'H':
            MoveChannel(program, 1, -1);
            return true;
        case 'U':
            MoveChannel(program, 2, 1);
            return true;
        case 'J':
            MoveChannel(program, 2, -1);
            return true;
        default:
            return false;
    }
}

void ToggleXy(Program& program) {
    program.XyShown = !program.XyShown;
    // XyShown stays set without channel 2, so XyCaption turns from "XY n/a" to "XY" once
    // Channel2Active is set.
    if (program.XyShown && !program.Channel2Active) {
        ShowStatusText(program,
                       "XY needs channel 2: show it with key 2 (an input with two "
                       "channels)");
    }
}

void CycleXyFade(Program& program) {
    switch (program.XyFade) {
        case XyPersistence::Off:
            program.XyFade = XyPersistence::Short;
            break;
        case XyPersistence::Short:
            program.XyFade = XyPersistence::Long;
            break;
        case XyPersistence::Long:
            program.XyFade = XyPersistence::Off;
            break;
    }
    // A new fade time starts from the newest figure alone.
    ClearXyFade(program);
}

void MoveChannel(Program& program, int channel, int halves) {
    if (!Channel2TraceShown(program)) return;
    // The step lands on a half division: from a dragged 0.7, one press up gives 1.2, rounded to
    // 1.0.
    StepChannelPosition(program, channel, halves * ChannelPositionStep);
}

std::string XyCaption(const Program& program) {
    if (!program.XyShown) return "Time";
    // Chosen without channel 2 the traces stay in time: the button does not claim XY.
    return program.Channel2Active ? "XY" : "XY n/a";
}

std::string XyFadeCaption(const Program& program) {
    switch (program.XyFade) {
        case XyPersistence::Short:
            return "Fade short";
        case XyPersistence::Long:
            return "Fade long";
        case XyPersistence::Off:
            break;
    }
    return "Fade off";
}
