// Services the program takes from its surroundings, each with a real and a
// scripted implementation, so that tests run every handler without a desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The millisecond tick count of the system (wraps after about 49.7 days).
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// std::chrono::steady_clock in milliseconds.
class SystemClock final : public Clock {
  public:
    std::uint32_t GetTickCount() override;
};

// A clock that moves only when a test moves it.
class SteppedClock final : public Clock {
  public:
    explicit SteppedClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t GetTickCount() override { return now_; }
    void Advance(std::uint32_t milliseconds) { now_ += milliseconds; }
    void Set(std::uint32_t now) { now_ = now; }

  private:
    std::uint32_t now_;
};

// Modal message boxes of the main window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal box with the text and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};

// Keeps what would have been shown.
class ScriptedDialogs : public Dialogs {
  public:
    std::vector<std::string> Messages;
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
};
