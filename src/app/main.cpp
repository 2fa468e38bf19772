// The command: what runs without a window (--measure, --help, --version and the
// usage errors) is done here, before any of Qt is loaded, so a script's measurement
// starts at once and needs no display. Every other command line starts the window:
// the window program takes over this process with the same words.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "program/shell/early_options.h"
#include "support/help_page.h"
#include "support/program_version.h"
#include "support/window_program.h"

int main(int argc, char** argv) {
    const EarlyOptions early =
        ReadEarlyOptions(std::vector<std::string>(argv, argv + argc), ProgramVersion());
    if (early.Action != EarlyAction::Run) return RunWithoutWindow(early, std::cout, std::cerr);

    const std::filesystem::path window = WindowProgramPath(ExecutableDirectory());
    ::execv(window.c_str(), argv);
    std::cerr << "oscilloscope: cannot start the window program " << window.string() << ": "
              << std::strerror(errno) << '\n';
    return 1;
}
