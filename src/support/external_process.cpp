#include "support/external_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/error_reporting.h"
#include "support/short_string.h"

namespace {

// The message-file number of the text that opens the report of a failed start.
constexpr int ExecuteFailedMessage = 41;

// The directories searched when PATH is not set, as the system's own search does.
constexpr std::string_view DefaultSearchPath = "/bin:/usr/bin";

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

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

std::string FindProgram(std::string_view name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) {
        return IsRegularFile(name) ? std::string(name) : std::string();
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view directories = searchPath != nullptr ? searchPath : DefaultSearchPath;
    while (true) {
        const std::size_t colon = directories.find(':');
        const std::string_view directory = directories.substr(0, colon);
        // An empty entry stands for the current directory.
        const std::filesystem::path candidate =
            std::filesystem::path(directory.empty() ? "." : directory) / name;
        if (IsRegularFile(candidate)) return candidate.string();
        if (colon == std::string_view::npos) return {};
        directories.remove_prefix(colon + 1);
    }
}

std::string JoinCommandWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (&word != &words.front()) line += ' ';
        line += word;
    }
    return line;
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
    const std::string line = CutShortString(commandLine);
    Launch(line, SplitCommandLine(line));
}

void ExternalProcess::RunProgramWords(const std::vector<std::string>& words) {
    Launch(CutShortString(JoinCommandWords(words)), words);
}

void ExternalProcess::Launch(const std::string& shownLine, const std::vector<std::string>& words) {
    // The command line lives in a buffer of its length + 1 bytes while the call runs.
    const auto bufferBytes = static_cast<std::int32_t>(shownLine.size() + 1);
    errors_.AllocatedBytes += bufferBytes;

    CollectEnded();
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
                                         shownLine + " " + FloatToTrimmedStr(err)));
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
