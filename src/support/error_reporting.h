// The support library's error reporting. Library code leaves its failures as
// texts: the first one in the error latch, others on the error stack. A caller
// asks HasErrors and lets ShowErrors report everything, newest first, in the
// error window (or into QuietErrorText), which also resets both.
// One ErrorReporting object holds all of this state, the settings and the
// count of bytes held by the library's stacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/hard_stack.h"
#include "support/short_string.h"

// Shows collected error texts to the user; the Qt error window implements it.
class ErrorWindow {
  public:
    virtual ~ErrorWindow() = default;
    // Shows the texts of stack (short-string records), newest first, modally.
    virtual void ShowErrorWindow(const std::string& caption, const HardStack& stack) = 0;
};

// The trimmed text of record index of a file of recordSize-byte space-padded
// records, or, when it cannot be read, the text "error reading message file
// "<name>" - index <i> err <code>" (code: the system's error code, 100 for a
// record wholly or partly beyond the end). Index 0 means no message: empty text,
// the file is not opened. recordSize must lie in 1..255.
std::string ReadMessageRecord(std::string_view fileName, int recordSize, int index);

class ErrorReporting {
  public:
    static constexpr std::int32_t ErrorRecordSize = ShortStringRecordSize;
    static constexpr std::int32_t ErrorStackCapacity = 100;
    static constexpr int MessageRecordSize = 50;

    // window shows ShowErrors' report; it may be set later, and without one the
    // report is dropped (as if QuietErrors were set, but leaving QuietErrorText).
    explicit ErrorReporting(ErrorWindow* window = nullptr);
    ~ErrorReporting();
    ErrorReporting(const ErrorReporting&) = delete;
    ErrorReporting& operator=(const ErrorReporting&) = delete;

    void SetErrorWindow(ErrorWindow* window) { window_ = window; }

    // Bytes currently held in records by all stacks of this library, plus the
    // launcher's command-line buffer while it runs.
    std::int32_t AllocatedBytes = 0;

    // Settings.
    std::string MessageFileName;
    bool QuietErrors = false;
    std::string QuietErrorText;
    std::int32_t ErrorStackMuted = 0;
    std::string ErrorWindowCaption;
    std::string ErrorButtonCaption;

    // ReadMessageRecord(MessageFileName, 50, index).
    std::string ReadMessage(int index) const;
    // Pushes the text (cut to 255 characters) as a 256-byte record onto ErrorStack.
    void PushError(std::string_view text);
    // Keeps the text (cut to 255 characters) unless one is latched already.
    void LatchError(std::string_view text);
    // Forgets the latched text and empties ErrorStack.
    void ResetErrors();
    bool HasErrors() const;
    // Reports the latched text and the stack, newest first, and resets both.
    void ShowErrors();

    bool ErrorLatched() const { return errorLatched_; }
    const std::string& LatchedError() const { return latchedError_; }
    const HardStack& ErrorStack() const { return errorStack_; }

  private:
    ErrorWindow* window_;
    bool errorLatched_ = false;
    std::string latchedError_;
    HardStack errorStack_;
};
