// Starts another program from a command line and reports a failure to start on
// the error stack. The command line is split into words as a shell splits them
// (blanks separate words, double quotes group them); the first word is the
// program, found on PATH unless it holds a '/', and the rest are its arguments.
// No shell runs in between, so no word is ever taken as shell syntax.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

class ErrorReporting;

// Waits for a started program to end, and collects it.
class ProgramWaiter {
  public:
    virtual ~ProgramWaiter() = default;
    virtual void WaitForEnd(pid_t processId) = 0;
};

// Blocks the calling thread until the program ends.
class BlockingProgramWaiter final : public ProgramWaiter {
  public:
    void WaitForEnd(pid_t processId) override;
};

// Words of a command line: blanks (space, tab) outside double quotes separate
// words; double quotes group and are removed ("" is an empty word); every other
// character, backslashes included, is taken as it is.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Where a program name points: name itself when it holds a '/' and names a regular
// file, else the first regular file of that name in a PATH directory; empty when
// there is none. Only existence counts: a file that exists but cannot be run is
// found, and starting it reports why it fails.
std::string FindProgram(std::string_view name);

// The words joined by single blanks, as a command line is shown in a report.
std::string JoinCommandWords(const std::vector<std::string>& words);

// x in fixed notation with 20 decimals, without trailing zeros and without a
// trailing point ("2", "0", "1.5"), in any locale; cut to 255 characters.
std::string FloatToTrimmedStr(long double x);

class ExternalProcess {
  public:
    // waiter is used when WaitForProgram is set; without one the wait blocks.
    explicit ExternalProcess(ErrorReporting& errors, ProgramWaiter* waiter = nullptr);
    // Collects started programs that have ended; running ones stay independent.
    ~ExternalProcess();
    ExternalProcess(const ExternalProcess&) = delete;
    ExternalProcess& operator=(const ExternalProcess&) = delete;

    // Setting: RunProgram returns only after the started program has ended.
    bool WaitForProgram = false;

    // Starts the program of commandLine (cut to 255 characters) and returns once
    // it has started or failed. A failure pushes onto the error stack: message 41,
    // " - execute ", the command line, " " and the system's error code.
    void RunProgram(std::string_view commandLine);

    // The same for a program and its arguments given as words: each word reaches
    // the program whole (blanks and quotes included) and none is cut. A failure
    // report shows the words joined by blanks as the command line.
    void RunProgramWords(const std::vector<std::string>& words);

    void SetProgramWaiter(ProgramWaiter* waiter) { waiter_ = waiter; }

  private:
    // Starts the words and reports a failure with the command line shownLine.
    void Launch(const std::string& shownLine, const std::vector<std::string>& words);
    // Starts words[0] with the words as its arguments; 0 or the system's code.
    int Start(const std::vector<std::string>& words, pid_t& processId);
    void CollectEnded();

    ErrorReporting& errors_;
    ProgramWaiter* waiter_;
    BlockingProgramWaiter blockingWaiter_;
    std::vector<pid_t> running_;
};
