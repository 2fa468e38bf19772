// Services the program takes from its surroundings, each with a real and a
// scripted implementation, so that tests run every handler without a desktop.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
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

// A file dialog to run: open an existing file or name one to save.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind DialogKind = Kind::Open;
    // Filter entries in the desktop's form: "Audio File (*.WAV *.wav);;All files (*)".
    std::string Filter;
    // Where the dialog starts; empty leaves the choice to the dialog.
    std::string InitialDir;

    bool operator==(const FileDialogRequest&) const = default;
};

// The answers to a question about sound that was never saved.
enum class UnsavedAnswer { Save, Discard, Cancel };

// A question answered by one of a few buttons.
struct ChoiceQuestion {
    std::string Text;
    // The buttons' captions, in order; a Cancel button follows them.
    std::vector<std::string> Answers;
    // The index of the default button (what Enter chooses).
    int Preselected = 0;

    bool operator==(const ChoiceQuestion&) const = default;
};

// What the calibration dialog shows: the input device it is for and how that input
// is calibrated now.
struct CalibrationQuestion {
    std::string DeviceDescription;
    // "not calibrated", or the calibration kept for the device.
    std::string CurrentState;

    bool operator==(const CalibrationQuestion&) const = default;
};

// The user's answer to the calibration dialog: calibrate with the voltage read on a
// meter (as typed, checked by the program), or go back to the nominal scale.
struct CalibrationAnswer {
    enum class Action { Calibrate, Reset };
    enum class Reading { Rms, PeakToPeak };
    Action Choice = Action::Calibrate;
    std::string VoltsText;
    Reading MeterReading = Reading::Rms;

    bool operator==(const CalibrationAnswer&) const = default;
};

// Modal message boxes and file dialogs of the main window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal box with the text and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Runs a file dialog; the chosen file's whole path, or nothing when cancelled.
    // A save dialog asks before it lets the user name an existing file.
    virtual std::optional<std::string> AskFileName(const FileDialogRequest& request) = 0;
    // A modal box with the question and Save, Discard and Cancel; closing it cancels.
    virtual UnsavedAnswer AskSaveDiscardCancel(const std::string& question) = 0;
    // Asks the question; the index of the answer chosen, or nothing when cancelled.
    virtual std::optional<int> AskChoice(const ChoiceQuestion& question) = 0;
    // The calibration dialog; the answer, or nothing when cancelled.
    virtual std::optional<CalibrationAnswer> AskCalibration(const CalibrationQuestion& question) = 0;
};

// Keeps what would have been shown, and answers file dialogs from a script.
class ScriptedDialogs : public Dialogs {
  public:
    std::vector<std::string> Messages;
    std::vector<FileDialogRequest> FileDialogs;
    // Answers in order; a file dialog with no answer left is cancelled.
    std::deque<std::optional<std::string>> FileAnswers;
    std::vector<std::string> Questions;
    // Answers in order; a question with no answer left is answered Discard, what the
    // program did before it asked.
    std::deque<UnsavedAnswer> QuestionAnswers;
    std::vector<ChoiceQuestion> ChoiceQuestions;
    // Answers in order; a question with no answer left gets its preselected answer.
    std::deque<std::optional<int>> ChoiceAnswers;
    std::vector<CalibrationQuestion> CalibrationQuestions;
    // Answers in order; a calibration dialog with no answer left is cancelled.
    std::deque<CalibrationAnswer> CalibrationAnswers;

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override {
        FileDialogs.push_back(request);
        if (FileAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = std::move(FileAnswers.front());
        FileAnswers.pop_front();
        return answer;
    }
    UnsavedAnswer AskSaveDiscardCancel(const std::string& question) override {
        Questions.push_back(question);
        if (QuestionAnswers.empty()) return UnsavedAnswer::Discard;
        const UnsavedAnswer answer = QuestionAnswers.front();
        QuestionAnswers.pop_front();
        return answer;
    }
    std::optional<int> AskChoice(const ChoiceQuestion& question) override {
        ChoiceQuestions.push_back(question);
        if (ChoiceAnswers.empty()) return question.Preselected;
        const std::optional<int> answer = ChoiceAnswers.front();
        ChoiceAnswers.pop_front();
        return answer;
    }
    std::optional<CalibrationAnswer> AskCalibration(const CalibrationQuestion& question) override {
        CalibrationQuestions.push_back(question);
        if (CalibrationAnswers.empty()) return std::nullopt;
        CalibrationAnswer answer = std::move(CalibrationAnswers.front());
        CalibrationAnswers.pop_front();
        return answer;
    }
};
