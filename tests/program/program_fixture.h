// A whole program on the virtual sound system, a stepped clock, scripted dialogs,
// a scripted About box and a scripted URL opener: the window's handlers run as
// they would on the desktop, with every cursor position and tick exact.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/virtual/virtual_sound_system.h"
#include "program/shell/form_controls.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"
#include "support/about_box.h"
#include "support/services.h"
#include "support/url_opener.h"

class ProgramFixture : public testing::Test {
  protected:
    ProgramFixture() {
        sound.SetCaptureDevices({"HD Audio Microphone"});
        sound.SetOutputDevices({"HD Audio Speakers"});
    }

    // Loads the form, wires its events and runs FormCreate with the words after
    // the program's name.
    void Create(std::vector<std::string> arguments = {}) {
        program.CommandLine = {"oscilloscope"};
        program.CommandLine.insert(program.CommandLine.end(), arguments.begin(), arguments.end());
        LoadFormDescription(program.Form);
        WireHandlers(program);
        FormCreate(program);
    }

    // The window's first (or a later) resize with the paint box at this client size.
    void Resize(int width = 625, int height = 395) {
        program.Form.PaintBox1.ClientWidth = width;
        program.Form.PaintBox1.ClientHeight = height;
        if (program.ResizeHandlerAttached) FormResize(program);
    }

    // Start-up as on the desktop: creation, then the first resize starts the scope.
    void Start(std::vector<std::string> arguments = {}) {
        Create(std::move(arguments));
        Resize();
    }

    // One timer tick after `milliseconds` of sound and clock time.
    void Tick(std::uint32_t milliseconds) {
        sound.AdvanceMilliseconds(milliseconds);
        clock.Advance(milliseconds);
        program.Form.Timer1.Tick();
    }

    VirtualSoundSystem sound{VirtualSoundSystem::TimeMode::Stepped};
    SteppedClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    Program program{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};
};
