// The program entry: one application, one main window, the message loop, and the
// release of the sound objects on the way out.
#include <QApplication>
#include <memory>

#include "app/main_window.h"
#include "program/shell/start_up.h"
#include "audio/sound_layer.h"
#include "support/modal_runner.h"
#include "support/qt_dialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::unique_ptr<SoundSystem> sound = CreateSoundSystem();
    SystemClock clock;
    ExecModalRunner modalRunner;
    QtDialogs dialogs(modalRunner);
    Program program({clock, dialogs, *sound});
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
