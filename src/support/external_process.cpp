#include "support/external_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>

#include "support/error_reporting.h"
#include "support/short_string.h"

namespace {

// The message-file number of the text that opens the report of a failed start.
constexpr int ExecuteFailedMessage = 41;

}  // namespace

void BlockingProgramWaiter::WaitForEnd(pid_t processId) {
    int status = 0;
    while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string FloatToTrimmedStr(long double x) {
    // Room for the largest long double (4933 digits) with sign, point and 20 decimals.
    std::array<char, 5000> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                            std::chars_format::fixed, 20);
    if (error != std::errc()) return "0";
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if (text.find('.') != std::string_view::npos) {
        // The point stays in front of the zeros, so the text never runs empty here.
        while (text.back() == '0') text.remove_suffix(1);
        if (text.back() == '.') text.remove_suffix(1);
    }
    return CutShortString(text);
}

ExternalProcess::ExternalProcess(ErrorReporting& errors, ProgramWaiter* waiter)
    : errors_(errors), waiter_(waiter) {}

ExternalProcess::~ExternalProcess() {
    CollectEnded();
}

void ExternalProcess::RunProgram(std::string_view commandLine) {
    // The command line lives in a buffer of its length + 1 bytes while the call runs.
    const std::string line = CutShortString(commandLine);
    const auto bufferBytes = static_cast<std::int32_t>(line.size() + 1);
    errors_.AllocatedBytes += bufferBytes;

    CollectEnded();
    const std::vector<std::string> words = SplitCommandLine(line);
    pid_t processId = 0;
    // A line without words names no program: reported as a missing one.
    const int err = words.empty() ? ENOENT : Start(words, processId);
    if (err == 0) {
        if (WaitForProgram) {
            (waiter_ != nullptr ? *waiter_ : blockingWaiter_).WaitForEnd(processId);
        } else {
            running_.push_back(processId);
        }
    } else {
        errors_.PushError(CutShortString(errors_.ReadMessage(ExecuteFailedMessage) + " - execute " +
                                         line + " " + FloatToTrimmedStr(err)));
    }
    errors_.AllocatedBytes -= bufferBytes;
}

int ExternalProcess::Start(const std::vector<std::string>& words, pid_t& processId) {
    std::vector<std::string> arguments = words;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The program inherits the caller's environment, directory and open handles.
    return posix_spawnp(&processId, argv[0], nullptr, nullptr, argv.data(), environ);
}

void ExternalProcess::CollectEnded() {
    std::erase_if(running_, [](pid_t processId) {
        int status = 0;
        return waitpid(processId, &status, WNOHANG) != 0;
    });
}
