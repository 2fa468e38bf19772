/*
 * Sorts the words of the command line before any window exists and turns them into one
 * EarlyOptions value that says what the program does next. ReadEarlyOptions makes a single pass
 * over the words: help, version and an unknown option end it at once, while the rules about --json
 * and --measure wait until every word has been seen. Words meant for the window or for Qt are only
 * stepped over here, together with their values. RunWithoutWindow then acts on the result,
 * measuring files itself and leaving the messages to ReportEarlyOptions.
 */
#include "program/shell/early_options.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>

#include "program/measure/measure_command.h"
#include "program/shell/command_line.h"

namespace {

// Qt's own options that take the next word as their value, and those that stand
// alone. Qt takes each with one dash or two, and a value also after '='.
constexpr std::array<std::string_view, 17> QtValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "style", "stylesheet", "session", "display",
    "geometry", "title", "name", "visual", "im", "inputstyle"};
// These names are listed only so that their two-dash spelling is not reported as unknown; unlike
// the options above, they leave the next word to be read on its own.
constexpr std::array<std::string_view, 9> QtFlagOptions = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability", "qmljsdebugger",
    "ncols", "cmap"};

// The match is exact and case-sensitive, so "--style" is found but "--Style" is not and ends as an
// unknown option.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The words R, P, S and D take the next word as their value.
bool IsValueWord(const std::string& word) {
    // The whole word is compared, so "r" and "R" both count while "Rate" is an ordinary word.
    const std::string upper = UpperCaseWord(word);
    return upper == "R" || upper == "P" || upper == "S" || upper == "D";
}

// Starts from fresh options, so files, --json or --reset-settings gathered before the error are
// dropped and the caller gets only the message and the exit code.
EarlyOptions UsageError(const std::string& programName, const std::string& error) {
    EarlyOptions options;
    options.Action = EarlyAction::UsageError;
    options.ExitCode = 2;
    options.Message = programName + ": " + error + "\nTry '" + programName +
                      " --help' for the options and keys.\n";
    return options;
}

}  // namespace

// The text is written by hand: an option or key that changes elsewhere has to be changed here too.
std::string UsageText(std::string_view programName) {
    // A string_view cannot be joined to the literals with +, hence the copy.
    const std::string name(programName);
    return "Usage: " + name + " [R rate] [P folder] [S 1|0] [D text] [--reset-settings]\n"
           "       " + name + " --measure [--json] FILE...\n"
           "       " + name + " -h | --help | --version\n"
           "\n"
           "A sound-card oscilloscope: the live trace of the audio input, recording,\n"
           "playback, WAV files and Fourier views.\n"
           "\n"
           "Options (the letters in either case, each followed by its value):\n"
           "  R rate            start at this sample rate in Hz (one of the 26 rates,\n"
           "                    8000 to 192000; another gives 8000)\n"
           "  P folder          the file dialogs start in this existing folder\n"
           "  S 1 or S 0        the window stays on top of other windows, or not\n"
           "  D text            capture from the first input whose description contains\n"
           "                    the text, in any letter case\n"
           "  --reset-settings  start from the default settings (and keep them from now on)\n"
           "  --measure FILE... measure each WAV file without a window (frequency, levels,\n"
           "                    THD, THD+N, SNR, SINAD): one CSV line a file after a\n"
           "                    header line; exit code 1 if any file failed\n"
           "  --json            with --measure: the same figures as JSON\n"
           "  -h, --help        show this text and exit\n"
           "  --version         show the version and exit\n"
           "  Qt's own options (-platform, -style, ...) work as in every Qt program.\n"
           "\n"
           "Keys (letters in either case):\n"
           "  Left, Right       recorded view: scroll a tenth of a screen (Ctrl: 20 times)\n"
           "  A                 frequency curve on or off; idle with a recording: smooth\n"
           "                    it and play it\n"
           "  S                 sine spectrum on or off\n"
           "  D                 cosine spectrum on or off\n"
           "  F                 amplitude spectrum on or off\n"
           "  T                 live scope: trigger Free, Rising, Falling\n"
           "  N                 live scope: sweep Auto, Normal, Single (Normal and Single\n"
           "                    turn a Free trigger to Rising)\n"
           "  O                 Single: arm again for the next crossing\n"
           "  Ctrl+O            Normal, Single: force one screen at once\n"
           "  [ ]               trigger point 10 % left, right (0 % is the left edge)\n"
           "  { }               trigger holdoff down, up (0, then 0.1 ms to 1 s in\n"
           "                    1-2-5 steps)\n"
           "  C                 cursors off, time, level, both (drag one with the left\n"
           "                    button); a drag of the top arrow moves the trigger point\n"
           "  M                 measurement readout on or off\n"
           "  K                 calibrate the input against a meter's reading\n"
           "  V                 view: scope, spectrum, spectrogram\n"
           "  2                 channel 2 (the input's right channel) on or off\n"
           "  Ctrl+T            trigger from channel 1 or channel 2 (channel 2 shown)\n"
           "  X                 scope view: time display or XY (channel 1 across,\n"
           "                    channel 2 up)\n"
           "  P                 XY persistence off, short, long\n"
           "  Y H, U J          channel 1, channel 2 half a division up, down (drag the\n"
           "                    channel's marker at the right edge)\n"
           "  E                 save the samples on screen (or between the marks) as CSV\n"
           "  Ctrl+S            save the screen as a PNG picture\n"
           "  Ctrl+C            copy the screen to the clipboard\n"
           "  Ctrl+left click   live scope: set the trigger level\n"
           "\n"
           "Settings are kept in $XDG_CONFIG_HOME/oscilloscope/oscilloscope.conf\n"
           "(~/.config/oscilloscope/oscilloscope.conf when XDG_CONFIG_HOME is not set);\n"
           "options given on the command line win for that run.\n";
}

EarlyOptions ReadEarlyOptions(const std::vector<std::string>& words, std::string_view version) {
    // Only the last part of the path is used, so "/usr/bin/scope" gives "scope". The test for an
    // empty list must come first, because front() on an empty vector is undefined.
    const std::string programName =
        words.empty() || words.front().empty()
            ? "oscilloscope"
            : std::filesystem::path(words.front()).filename().string();
    EarlyOptions options;
    bool measure = false;
    bool onlyFiles = false;  // after "--" with --measure
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After --measure, words without a leading dash are files, even R, P, S and D: "--measure
        // R" measures a file named R. A file name placed before --measure does not get here and is
        // not collected.
        if (onlyFiles || (measure && !word.starts_with("-"))) {
            options.MeasureFiles.push_back(word);
            continue;
        }
        // Returning here means later words are not checked: "--help --bogus" prints the usage, but
        // "--bogus --help" has already ended as a usage error.
        if (word == "-h" || word == "--help") {
            options.Action = EarlyAction::Help;
            options.ExitCode = 0;
            options.Message = UsageText(programName);
            return options;
        }
        if (word == "--version") {
            options.Action = EarlyAction::Version;
            options.ExitCode = 0;
            options.Message = "oscilloscope " + std::string(version) + "\n";
            return options;
        }
        if (word == "--reset-settings") {
            options.ResetSettings = true;
        } else if (word == "--measure") {
            measure = true;
        } else if (word == "--json") {
            // Only noted for now, because --json may stand before --measure; the pair is checked
            // after the loop.
            options.Json = true;
        } else if (word == "--" && measure) {
            // From here on even words with a dash are files, which is how a file named "-x.wav"
            // can be measured.
            onlyFiles = true;
        } else if (word.starts_with("-") && word.size() > 1) {
            // For "--style=fusion" there are 2 dashes, the body is "style=fusion", '=' is at 5 and
            // the name is "style". Without '=' the position is npos, and substr then takes the
            // whole body as the name.
            const std::size_t dashes = word.starts_with("--") ? 2 : 1;
            // The view is made before substr so that it points into the word itself; substr on the
            // std::string would return a temporary and leave the view dangling.
            const std::string_view body = std::string_view(word).substr(dashes);
            const std::size_t equals = body.find('=');
            const std::string_view optionName = body.substr(0, equals);
            if (Contains(QtValueOptions, optionName)) {
                // The value in the next word must be stepped over, or "-title --help" would print
                // the usage. With '=' the value is in this word already and the next one is read
                // normally. If the option is the last word, the index passes the end and the loop
                // stops.
                if (equals == std::string_view::npos) ++i;
            } else if (!Contains(QtFlagOptions, optionName) && dashes == 2) {
                return UsageError(programName, "unknown option '" + word + "'");
            }
            // Other words with one dash are left to Qt, which ignores those it
            // does not know.
        } else if (IsValueWord(word)) {
            // The value is not an option even if it looks like one: in "D --version" the second
            // word is the text for D. ReadCommandLine reads the pair later.
            ++i;
        }
    }
    if (options.Json && !measure) return UsageError(programName, "--json goes with --measure");
    if (measure) {
        // This can happen with words after --measure too: in "--measure -style x" the x is the
        // value of -style and not a file.
        if (options.MeasureFiles.empty()) {
            return UsageError(programName, "--measure needs at least one file");
        }
        // Set only after the checks, so Measure comes with at least one file. ExitCode stays 0
        // here, as the measurement gives its own.
        options.Action = EarlyAction::Measure;
    }
    return options;
}

// The requested texts go to out and errors to err, so a script can capture the usage or version
// apart from complaints. The switch names every action and has no default, which lets a compiler
// warn when a new one is added.
int ReportEarlyOptions(const EarlyOptions& options, std::ostream& out, std::ostream& err) {
    switch (options.Action) {
        case EarlyAction::Help:
        case EarlyAction::Version:
            out << options.Message << std::flush;
            break;
        case EarlyAction::UsageError:
            err << options.Message << std::flush;
            break;
        case EarlyAction::Run:
        case EarlyAction::Measure:
            break;
    }
    return options.ExitCode;
}

// Measure has to be picked out first, since ReportEarlyOptions would print nothing for it and
// return 0.
int RunWithoutWindow(const EarlyOptions& options, std::ostream& out, std::ostream& err) {
    if (options.Action == EarlyAction::Measure) {
        return RunMeasureCommand(options.MeasureFiles, options.Json, out, err);
    }
    return ReportEarlyOptions(options, out, err);
}
