// The window program's entry, started by the command (main.cpp) in its place: one
// application, one main window, the message loop, and the release of the sound
// objects on the way out. The support library (error window, process launcher,
// About box) and the desktop's URL opener serve the window. The conventional
// options are read again, so the window program run by hand behaves as the command.
#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "audio/api/sound_layer.h"
#include "audio/create_sound_system.h"
#include "program/shell/early_options.h"
#include "program/shell/start_up.h"
#include "support/modal_runner.h"
#include "support/program_version.h"
#include "support/qt_dialogs.h"
#include "support/qt_settings_store.h"
#include "support/support_library.h"
#include "support/url_opener.h"

int main(int argc, char** argv) {
    const EarlyOptions early =
        ReadEarlyOptions(std::vector<std::string>(argv, argv + argc), ProgramVersion());
    if (early.Action != EarlyAction::Run) return RunWithoutWindow(early, std::cout, std::cerr);

    // The desktop knows the program by the command's name, not this file's.
    QApplication::setApplicationName(QStringLiteral("oscilloscope"));
    QApplication::setDesktopFileName(QStringLiteral("oscilloscope"));
    QApplication application(argc, argv);
    std::unique_ptr<SoundSystem> sound = CreateSoundSystem();
    SystemClock clock;
    ExecModalRunner modalRunner;
    QtDialogs dialogs(modalRunner);
    SupportLibrary support(modalRunner);
    DesktopUrlOpener opener;
    // Read before the window exists; a file that cannot be read or written leaves
    // the defaults and a message, never a failed start.
    QtSettingsStore settings(DefaultSettingsFilePath(), early.ResetSettings, std::cerr);
    Program program({clock, dialogs, *sound, support.AboutWindow, support.About, opener});
    program.Settings = &settings;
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
