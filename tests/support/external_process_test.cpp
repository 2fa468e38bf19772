/*
 * Starts real programs to check how a command line becomes words, how a program is found and
 * started, and what is reported when that fails. RunProgram takes a line and RunProgramWords takes
 * ready words; neither involves a shell. A failed start leaves one record on the error stack, made
 * of message 41, the command and the error number. Files created in a temporary directory prove
 * which words arrived and whether a wait lasted until the program ended. The waiting tests cover a
 * launcher with an event loop waiter and one without.
 */
#include "support/external_process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/error_reporting.h"
#include "support/event_loop_waiter.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLineTest, BlanksSeparateAndDoubleQuotesGroup) {
    struct Case {
        std::string line;
        Words words;
    };
    // Quotes group but do not end a word: a""b becomes ab, and "x y"z becomes x yz. An empty pair
    // on its own still gives an empty word, an unclosed quote runs to the end of the line, and
    // backslashes and shell characters are ordinary text.
    for (const Case& test : std::vector<Case>{
             {"a b  c", {"a", "b", "c"}},
             {"\ta\tb ", {"a", "b"}},
             {R"("C:\Program Files\browser.exe" http://host/orvel.htm)",
              {R"(C:\Program Files\browser.exe)", "http://host/orvel.htm"}},
             {R"(a""b "x y"z)", {"ab", "x yz"}},
             {R"(prog "")", {"prog", ""}},
             {"   ", {}},
             {R"(prog "open to the end)", {"prog", "open to the end"}},
             {"echo $(ls);x | y > z", {"echo", "$(ls);x", "|", "y", ">", "z"}},
         }) {
        EXPECT_EQ(SplitCommandLine(test.line), test.words) << test.line;
    }
}

TEST(FloatToTrimmedStrTest, WholeNumbersHaveNoPoint) {
    struct Case {
        long double x;
        std::string text;
    };
    // The digits of 1/3 go beyond what a double could give, so x must stay a long double all the
    // way. For 0.1 the rounding error lies past the last digit kept, and dropping the trailing
    // zeros leaves 0.1.
    for (const Case& test : std::vector<Case>{
             {2, "2"},
             {0, "0"},
             {10, "10"},
             {1.5L, "1.5"},
             {-2.25L, "-2.25"},
             {1e25L, "10000000000000000000000000"},
             {1.0L / 3.0L, "0.33333333333333333334"},
             {0.1L, "0.1"},
         }) {
        EXPECT_EQ(FloatToTrimmedStr(test.x), test.text);
    }
    // Written out, 1e300 has 301 digits, which are cut to the short string limit.
    EXPECT_EQ(FloatToTrimmedStr(1e300L).size(), 255u);
}

class ExternalProcessTest : public testing::Test {
  protected:
    ErrorReporting errors;
    EventLoopProgramWaiter waiter;
    // Uses errors and waiter, so both are declared before it and outlive it.
    ExternalProcess launcher{errors, &waiter};
    QTemporaryDir dir;

    std::string InDir(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files); }
    // Reads the pushed texts oldest first without popping them, so a test can still check the
    // stack and its byte count afterwards. A latched text is not included.
    std::vector<std::string> Pushed() const {
        std::vector<std::string> texts;
        const HardStack& stack = errors.ErrorStack();
        for (int i = 0; i < stack.Count(); ++i) {
            texts.push_back(FromShortStringRecord(
                {stack.ItemPtr(i), static_cast<std::size_t>(stack.RecordSize())}));
        }
        return texts;
    }
};

TEST_F(ExternalProcessTest, ProgramThatExistsPushesNothing) {
    ASSERT_TRUE(dir.isValid());
    // Waiting comes last on purpose: when the loop ends, the second touch has finished, so both
    // files are there for the check below it.
    for (const bool wait : {false, true}) {
        launcher.WaitForProgram = wait;
        launcher.RunProgram("true");
        // The quotes keep the name with the blank in one word, and the semicolon is simply part of
        // the other name.
        launcher.RunProgram("touch \"" + InDir("with space") + "\" " + InDir("a;b"));
        EXPECT_FALSE(errors.HasErrors());
        EXPECT_EQ(errors.AllocatedBytes, 0);
    }
    EXPECT_EQ(Files(), (QStringList{"a;b", "with space"})) << "words reach the program as they are";
}

TEST_F(ExternalProcessTest, ProgramThatCannotStartIsReported) {
    ASSERT_TRUE(dir.isValid());
    const std::string notExecutable = InDir("plain.txt");
    std::ofstream(notExecutable) << "data";
    {
        std::ofstream messages(InDir("messages.dat"), std::ios::binary);
        // Records 0 to 40 are blank, which puts the text at index 41, the number asked for after a
        // failed start.
        for (int r = 0; r < 41; ++r) messages << std::string(50, ' ');
        std::string text = "  cannot start";
        text.resize(50, ' ');
        messages << text;
    }
    const std::string noFile = "error reading message file \"\" - index 41 err 2";
    struct Case {
        std::string messageFile;
        std::string line;
        std::string pushed;
    };
    // The prefix of 23 characters and this line of 318 exceed 255, so the end of the line and the
    // error number are cut off.
    const std::string longLine = "missing-program-x " + std::string(300, 'w');
    // The number at the end tells the cases apart: 2 for a program that is not found, 13 for a
    // file that may not be executed. A line of blanks has no words and is reported as not found,
    // with its blanks kept in the text.
    for (const Case& test : std::vector<Case>{
             {"", "no-such-program-xyz --flag", noFile + " - execute no-such-program-xyz --flag 2"},
             {InDir("messages.dat"), "/no/such/dir/prog",
              "cannot start - execute /no/such/dir/prog 2"},
             {InDir("messages.dat"), notExecutable,
              "cannot start - execute " + notExecutable + " 13"},
             {InDir("messages.dat"), "  ", "cannot start - execute    2"},
             {InDir("messages.dat"), longLine,
              ("cannot start - execute " + longLine).substr(0, 255)},
         }) {
        SCOPED_TRACE(test.line);
        errors.MessageFileName = test.messageFile;
        // Drops the record of the previous case; otherwise Pushed would return two texts and the
        // byte count would be 512.
        errors.ResetErrors();
        launcher.RunProgram(test.line);
        EXPECT_TRUE(errors.HasErrors());
        EXPECT_EQ(Pushed(), Words{test.pushed});
        EXPECT_FALSE(errors.ErrorLatched());
        EXPECT_EQ(errors.AllocatedBytes, 256) << "only the pushed record stays counted";
    }
}

TEST_F(ExternalProcessTest, ShellSyntaxIsNeverRunByAShell) {
    ASSERT_TRUE(dir.isValid());
    launcher.WaitForProgram = true;
    // Under a shell each of these lines would create a file. Here the extra words are just
    // arguments that true ignores, so the directory stays empty.
    for (const std::string& line : {
             "true ; touch " + InDir("semicolon"),
             "true $(touch " + InDir("substitution") + ")",
             "true `touch " + InDir("backticks") + "`",
             "true | touch " + InDir("pipe"),
             "true && touch " + InDir("and"),
             "true > " + InDir("redirect"),
         }) {
        launcher.RunProgram(line);
        EXPECT_FALSE(errors.HasErrors()) << line;
    }
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(ExternalProcessTest, FindProgramLooksLikeTheStartDoes) {
    ASSERT_TRUE(dir.isValid());
    const std::string plain = InDir("plain file");
    std::ofstream(plain) << "data";
    EXPECT_TRUE(FindProgram("sh").ends_with("/sh"));
    struct Case {
        std::string name;
        std::string found;
    };
    // A name with a slash is taken as a path and must be a file. The execute permission does not
    // matter, as plain shows, so that a start can still fail with its own error. A directory or an
    // empty name gives nothing.
    for (const Case& test : std::vector<Case>{
             {"/bin/sh", "/bin/sh"},
             {plain, plain},
             {dir.path().toStdString(), ""},
             {InDir("missing"), ""},
             {"no-such-program-xyz", ""},
             {"", ""},
         }) {
        EXPECT_EQ(FindProgram(test.name), test.found) << test.name;
    }

    // PATH belongs to the whole process, and other tests find touch and sh through it, so it is
    // put back at the end.
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", ("/no/such/dir:" + dir.path().toStdString()).c_str(), 1);
    EXPECT_EQ(FindProgram("plain file"), plain) << "a later PATH directory";
    EXPECT_EQ(FindProgram("sh"), "");
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ExternalProcessTest, WordsReachTheProgramWholeAndUncut) {
    ASSERT_TRUE(dir.isValid());
    launcher.WaitForProgram = true;
    const std::string longName(200, 'n');
    // Each word arrives as one argument with its blanks and quotes untouched; nothing is split
    // again.
    launcher.RunProgramWords({"touch", InDir("a \"quoted\" name"), InDir(longName)});
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ(errors.AllocatedBytes, 0);
    EXPECT_EQ(Files(), (QStringList{"a \"quoted\" name", QString::fromStdString(longName)}));

    launcher.RunProgramWords({"no-such-program-xyz", "an argument"});
    // For the report the words are joined with single blanks and without quotes.
    EXPECT_EQ(Pushed(), Words{"error reading message file \"\" - index 41 err 2"
                              " - execute no-such-program-xyz an argument 2"});
    errors.ResetErrors();
    launcher.RunProgramWords({});
    // With no words the command part is empty, which leaves two blanks before the number.
    EXPECT_EQ(Pushed(), Words{"error reading message file \"\" - index 41 err 2 - execute  2"});
}

// Adds user and system time of this process alone. Children are not included, so the started
// program cannot distort the measurement.
long double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6L; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(ExternalProcessTest, WaitKeepsEventsFlowingWithoutBusyProcessor) {
    ASSERT_TRUE(dir.isValid());
    launcher.WaitForProgram = true;
    // The quoted part reaches sh as a single argument after -c. The file appears only after the
    // sleep, so it shows that the wait lasted to the end.
    const std::string line = "sh -c \"sleep 1; touch " + InDir("ended") + "\"";
    bool timerFired = false;
    int bytesDuringWait = -1;
    // Fires while the program sleeps, but only if the wait handles events. The value -1 remains if
    // it never ran.
    QTimer::singleShot(100, [&] {
        timerFired = true;
        bytesDuringWait = errors.AllocatedBytes;
    });

    const auto wallStart = std::chrono::steady_clock::now();
    const long double processorStart = ProcessorSeconds();
    launcher.RunProgram(line);
    const long double processor = ProcessorSeconds() - processorStart;
    const std::chrono::duration<long double> wall = std::chrono::steady_clock::now() - wallStart;

    EXPECT_TRUE(QDir(dir.path()).exists("ended")) << "returned before the program ended";
    EXPECT_TRUE(timerFired) << "events were not processed during the wait";
    // While the program runs, the command line is counted with one byte more than its length. That
    // amount is gone again after the return.
    EXPECT_EQ(bytesDuringWait, static_cast<int>(line.size() + 1));
    EXPECT_EQ(errors.AllocatedBytes, 0);
    EXPECT_FALSE(errors.HasErrors());
    // A resource check, not a speed target: waiting must leave the processor idle.
    EXPECT_LT(processor, wall.count() / 4) << "processor " << processor << " s of " << wall.count();
}

TEST_F(ExternalProcessTest, WaitWithoutEventLoopBlocksUntilTheEnd) {
    ASSERT_TRUE(dir.isValid());
    // No waiter is passed, so the launcher itself has to block until the program has ended.
    ExternalProcess blocking(errors);
    blocking.WaitForProgram = true;
    blocking.RunProgram("sh -c \"sleep 0.2; touch " + InDir("ended") + "\"");
    EXPECT_TRUE(QDir(dir.path()).exists("ended"));
    EXPECT_FALSE(errors.HasErrors());
}

}  // namespace
