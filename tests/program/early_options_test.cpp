// The conventional options read before the window: what each command line makes
// main do, with its exit code and text.
#include "program/shell/early_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One command line and what must come of it. Arguments leaves out the program name, which the test
// puts in front.
struct EarlyCase {
    const char* Name;
    std::vector<std::string> Arguments;
    EarlyAction Action;
    // In the table, 2 goes with UsageError and 0 with the other actions.
    int ExitCode;
    // A piece of the message (empty: no message).
    std::string MessagePiece;
    // Has a default so that rows can leave it out; only the ResetSettings row sets it.
    bool ResetSettings = false;
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << c.Name;
}

class EarlyOptionsTest : public testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyOptionsTest, GivesTheActionExitCodeAndText) {
    const EarlyCase& c = GetParam();
    // The first word is the program's own name, not an option; the messages repeat it, as in
    // "oscilloscope: unknown option".
    std::vector<std::string> words{"oscilloscope"};
    words.insert(words.end(), c.Arguments.begin(), c.Arguments.end());
    // A made-up version, so that finding 9.8.7 in the message proves that it came from this
    // argument.
    const EarlyOptions options = ReadEarlyOptions(words, "9.8.7");
    EXPECT_EQ(options.Action, c.Action);
    EXPECT_EQ(options.ExitCode, c.ExitCode);
    EXPECT_EQ(options.ResetSettings, c.ResetSettings);
    // Emptiness needs its own comparison: find("") succeeds at position 0 of any string, so a row
    // without a piece would accept any message.
    if (c.MessagePiece.empty()) {
        EXPECT_EQ(options.Message, "");
    } else {
        EXPECT_NE(options.Message.find(c.MessagePiece), std::string::npos) << options.Message;
    }
}

// Rows with several words fix how they are read: --help decides before the --bogus after it, a key
// such as R or D takes the next word as its value, and in the Measure row --json is still an
// option between two files. The UnknownLongOption piece spans a line break, so it checks the error
// and the hint below it together.
INSTANTIATE_TEST_SUITE_P(
    Words, EarlyOptionsTest,
    testing::Values(
        EarlyCase{"Nothing", {}, EarlyAction::Run, 0, ""},
        EarlyCase{"TheFourWords", {"r", "44100", "P", "/tmp", "s", "1", "D", "webcam"},
                  EarlyAction::Run, 0, ""},
        EarlyCase{"ShortHelp", {"-h"}, EarlyAction::Help, 0, "Usage: oscilloscope"},
        EarlyCase{"LongHelpAfterWords", {"R", "8000", "--help"}, EarlyAction::Help, 0,
                  "--reset-settings"},
        EarlyCase{"HelpWinsOverAnUnknownOptionAfterIt", {"--help", "--bogus"}, EarlyAction::Help,
                  0, "--measure FILE"},
        EarlyCase{"Version", {"--version"}, EarlyAction::Version, 0, "oscilloscope 9.8.7\n"},
        EarlyCase{"UnknownLongOption", {"--bogus"}, EarlyAction::UsageError, 2,
                  "oscilloscope: unknown option '--bogus'\nTry 'oscilloscope --help'"},
        EarlyCase{"UnknownOptionAfterWords", {"R", "8000", "--verbose=3"},
                  EarlyAction::UsageError, 2, "unknown option '--verbose=3'"},
        // Qt's own options, with one dash or two, with their values; Qt takes them.
        EarlyCase{"QtPlatform", {"-platform", "offscreen"}, EarlyAction::Run, 0, ""},
        EarlyCase{"QtPlatformLong", {"--platform", "offscreen"}, EarlyAction::Run, 0, ""},
        EarlyCase{"QtStyleWithEquals", {"--style=fusion", "-reverse"}, EarlyAction::Run, 0, ""},
        // The value of a Qt option is not read as a word of ours.
        EarlyCase{"QtValueLooksLikeAnOption", {"-qwindowtitle", "--bogus"}, EarlyAction::Run, 0,
                  ""},
        // Single-dash words that nobody knows are left to Qt, which ignores them.
        EarlyCase{"UnknownSingleDash", {"-R", "44100"}, EarlyAction::Run, 0, ""},
        // The value of D is the user's text, whatever it looks like.
        EarlyCase{"DTakesADashedText", {"D", "--odd-device"}, EarlyAction::Run, 0, ""},
        EarlyCase{"ResetSettings", {"--reset-settings", "R", "44100"}, EarlyAction::Run, 0, "",
                  true},
        EarlyCase{"MeasureWithoutFiles", {"--measure"}, EarlyAction::UsageError, 2,
                  "--measure needs at least one file"},
        EarlyCase{"JsonWithoutMeasure", {"--json"}, EarlyAction::UsageError, 2,
                  "--json goes with --measure"},
        EarlyCase{"Measure", {"--measure", "a.wav", "--json", "b.wav"}, EarlyAction::Measure, 0,
                  ""}),
    testing::PrintToStringParamName());

// Here --json comes before --measure, in the Measure row after it; both orders are accepted. R
// does not take the next word as its rate once files are being read, and the "--" itself does not
// land in the list.
TEST(EarlyOptionsMeasureTest, KeepsTheFilesInOrderAndTheJsonFlag) {
    const EarlyOptions options = ReadEarlyOptions(
        {"oscilloscope", "--json", "--measure", "a.wav", "R", "--", "--dashed.wav"}, "1");
    EXPECT_EQ(options.Action, EarlyAction::Measure);
    EXPECT_TRUE(options.Json);
    // After --measure every word is a file ("R" too), after "--" also dashed ones.
    EXPECT_EQ(options.MeasureFiles, (std::vector<std::string>{"a.wav", "R", "--dashed.wav"}));
}

TEST(EarlyOptionsReportTest, HelpAndVersionGoToStdoutErrorsToStderr) {
    struct Case {
        std::vector<std::string> Words;
        bool OnOut;
    };
    // The last case has no options, so its message is empty and both streams must stay empty;
    // OnOut makes no difference there.
    for (const Case& c : {Case{{"osc", "--help"}, true}, Case{{"osc", "--version"}, true},
                          Case{{"osc", "--nope"}, false}, Case{{"osc"}, false}}) {
        // New streams for each case, since str() returns everything written so far.
        std::ostringstream out;
        std::ostringstream err;
        const EarlyOptions options = ReadEarlyOptions(c.Words, "1");
        // The return value is the exit code, so a caller can hand it straight on.
        EXPECT_EQ(ReportEarlyOptions(options, out, err), options.ExitCode);
        // The whole message has to be on one stream and nothing on the other, so text sent to both
        // fails too.
        EXPECT_EQ(out.str(), c.OnOut ? options.Message : "");
        EXPECT_EQ(err.str(), c.OnOut ? "" : options.Message);
    }
}

TEST(EarlyOptionsUsageTest, NamesEveryOptionAndKey) {
    const std::string usage = UsageText("oscilloscope");
    // The key pieces begin with a line break and two blanks, which ties them to the start of a
    // help line; a bare "A" or "S" could be found inside other words.
    for (const char* piece :
         {"R rate", "P folder", "S 1 or S 0", "D text", "--reset-settings", "--measure FILE", "--json",
          "-h, --help", "--version", "-platform", "Left, Right", "\n  A ", "\n  S ", "\n  D ",
          "\n  F ", "\n  T ", "\n  M ", "\n  K ", "\n  V ", "\n  2 ", "Ctrl+T", "\n  X ", "\n  P ",
          "\n  Y H, U J ", "Ctrl+left click", "oscilloscope.conf"}) {
        // The piece is printed on failure because the loop goes on and may report several missing
        // ones.
        EXPECT_NE(usage.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
