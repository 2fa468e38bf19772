// A whole program for the benchmarks: created on the virtual devices with a stepped
// clock and scripted dialogs; with a paint box size, also resized, which starts the
// scope as the window's first resize does.
#pragma once

#include "audio/virtual/virtual_sound_system.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"
#include "support/about_box.h"
#include "support/services.h"
#include "support/url_opener.h"

struct BenchProgram {
    BenchProgram() {
        program.CommandLine = {"oscilloscope"};
        LoadFormDescription(program.Form);
        WireHandlers(program);
        FormCreate(program);
    }
    BenchProgram(int clientWidth, int clientHeight) : BenchProgram() {
        program.Form.PaintBox1.ClientWidth = clientWidth;
        program.Form.PaintBox1.ClientHeight = clientHeight;
        FormResize(program);
    }

    VirtualSoundSystem sound{VirtualSoundSystem::TimeMode::Stepped};
    SteppedClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    Program program{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};
};
