// The program entry: one application, one main window, the message loop, and the
// release of the sound objects on the way out. The support library (error window,
// process launcher, About box) and the desktop's URL opener serve the window.
#include <QApplication>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "audio/api/sound_layer.h"
#include "audio/create_sound_system.h"
#include "program/measure/measure_command.h"
#include "program/shell/start_up.h"
#include "support/modal_runner.h"
#include "support/qt_dialogs.h"
#include "support/support_library.h"
#include "support/url_opener.h"

namespace {

// `--measure FILE...` (with `--json` anywhere) measures files and ends before any
// window or sound server is touched; nothing when --measure is not given.
std::optional<int> RunMeasureIfAsked(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    bool measure = false;
    bool json = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (argument == "--measure") {
            measure = true;
        } else if (argument == "--json") {
            json = true;
        } else {
            files.push_back(argument);
        }
    }
    if (!measure) return std::nullopt;
    return RunMeasureCommand(files, json, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> measured = RunMeasureIfAsked(argc, argv)) return *measured;
    QApplication application(argc, argv);
    std::unique_ptr<SoundSystem> sound = CreateSoundSystem();
    SystemClock clock;
    ExecModalRunner modalRunner;
    QtDialogs dialogs(modalRunner);
    SupportLibrary support(modalRunner);
    DesktopUrlOpener opener;
    Program program({clock, dialogs, *sound, support.AboutWindow, support.About, opener});
    program.CommandLine.assign(argv, argv + argc);

    int exitCode = 0;
    {
        TForm1 form(program);
        form.Create();
        if (!program.TerminateRequested) {
            form.show();
            exitCode = QApplication::exec();
        }
    }
    ShutDown(program);
    return exitCode;
}
