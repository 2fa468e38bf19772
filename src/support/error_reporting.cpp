#include "support/error_reporting.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The I/O code of a record that lies wholly or partly beyond the end of the file.
constexpr int ReadBeyondEnd = 100;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads record index into text (recordSize bytes); returns 0 or the error code.
int ReadRecord(const std::string& fileName, int recordSize, int index, std::string& text) {
    if (recordSize < 1 || recordSize > static_cast<int>(ShortStringMax) || index < 0) {
        return EINVAL;
    }
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) return errno != 0 ? errno : ENOENT;
    const long offset = static_cast<long>(index) * recordSize;
    if (std::fseek(file.get(), offset, SEEK_SET) != 0) return errno != 0 ? errno : EINVAL;
    const std::size_t size = static_cast<std::size_t>(recordSize);
    const std::size_t got = std::fread(text.data(), 1, size, file.get());
    if (got == size) return 0;
    if (std::ferror(file.get()) && errno != 0) return errno;
    return ReadBeyondEnd;
}

}  // namespace

std::string ReadMessageRecord(std::string_view fileName, int recordSize, int index) {
    if (index == 0) return {};
    const std::string name = CutShortString(fileName);
    std::string result = SpaceString(recordSize);
    const int err = ReadRecord(name, recordSize, index, result);
    if (err != 0) {
        result = CutShortString("error reading message file \"" + name + "\" - index " +
                                std::to_string(index) + " err " + std::to_string(err));
    }
    return TrimSpaces(result);
}

ErrorReporting::ErrorReporting(ErrorWindow* window) : window_(window), errorStack_(*this) {
    errorStack_.Init(ErrorStackCapacity, ErrorRecordSize);
}

ErrorReporting::~ErrorReporting() {
    errorStack_.Done();
}

std::string ErrorReporting::ReadMessage(int index) const {
    return ReadMessageRecord(MessageFileName, MessageRecordSize, index);
}

void ErrorReporting::PushError(std::string_view text) {
    const ShortStringRecord record = ToShortStringRecord(text);
    errorStack_.Push(record);
}

void ErrorReporting::LatchError(std::string_view text) {
    if (errorLatched_) return;
    errorLatched_ = true;
    latchedError_ = CutShortString(text);
}

void ErrorReporting::ResetErrors() {
    errorLatched_ = false;
    latchedError_.clear();
    errorStack_.Clear();
}

bool ErrorReporting::HasErrors() const {
    if (errorLatched_) return true;
    return !errorStack_.Empty() && ErrorStackMuted == 0;
}

void ErrorReporting::ShowErrors() {
    // The report is a copy of the stack with the latched text as its newest
    // entry. The copy has one slot more than the stack, so a latched text is
    // reported even when the stack is full (pushing it onto the full stack
    // would latch a refusal into the occupied latch and lose the text).
    HardStack copy(*this);
    copy.Init(errorStack_.Capacity() + 1, errorStack_.RecordSize());
    for (std::int32_t i = 0; i < errorStack_.Count(); ++i) {
        copy.Push({errorStack_.ItemPtr(i), static_cast<std::size_t>(errorStack_.RecordSize())});
    }
    if (errorLatched_) copy.Push(ToShortStringRecord(latchedError_));
    ResetErrors();

    if (QuietErrors) {
        // Nothing to report leaves an empty text rather than a refused pop.
        ShortStringRecord newest{};
        if (!copy.Empty()) copy.Pop(newest, true);
        copy.Clear();
        QuietErrorText = TrimSpaces(FromShortStringRecord(newest));
    } else if (window_ != nullptr) {
        window_->ShowErrorWindow(ErrorWindowCaption, copy);
    }
    copy.Done();
}
