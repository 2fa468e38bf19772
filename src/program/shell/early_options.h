// The command line's conventional options, read before the window (and before Qt,
// so that they need no display): help, version, the settings reset and the
// measurement of files from a script. The single-letter words R, P, S and D and
// Qt's own options (-platform, -style, ...) pass through untouched; the window
// reads R, P, S and D later (command_line.h) and Qt takes its own.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// What main does before (or instead of) the window.
enum class EarlyAction {
    Run,         // start the window
    Help,        // print the usage on stdout, exit 0
    Version,     // print the version on stdout, exit 0
    UsageError,  // print the error and a hint on stderr, exit 2
    Measure,     // measure the files without a window
};

struct EarlyOptions {
    EarlyAction Action = EarlyAction::Run;
    int ExitCode = 0;
    // Help: the usage; Version: the version line; UsageError: the error and a hint.
    std::string Message;
    bool ResetSettings = false;
    std::vector<std::string> MeasureFiles;
    bool Json = false;
};

// The usage: every option and every key.
std::string UsageText(std::string_view programName);

// Reads words 1.. of the command line (word 0 is the program). -h/--help and
// --version win over everything after them; an unknown --option, --measure with
// no file and --json without --measure are usage errors (exit code 2).
EarlyOptions ReadEarlyOptions(const std::vector<std::string>& words, std::string_view version);

// Prints the message of Help, Version and UsageError where it belongs; the exit
// code to end with. Nothing for Run and Measure.
int ReportEarlyOptions(const EarlyOptions& options, std::ostream& out, std::ostream& err);

// Does what the options ask for without a window: measures the files of Measure,
// or reports as ReportEarlyOptions does; the exit code to end with. Not for Run.
int RunWithoutWindow(const EarlyOptions& options, std::ostream& out, std::ostream& err);
