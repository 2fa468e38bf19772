// The desktop's message boxes and file dialogs, shown through the program's modal
// runner.
#pragma once

#include "support/services.h"

class ModalRunner;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(ModalRunner& runner) : runner_(runner) {}
    void ShowMessage(const std::string& text) override;
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override;
    UnsavedAnswer AskSaveDiscardCancel(const std::string& question) override;
    std::optional<int> AskChoice(const ChoiceQuestion& question) override;
    std::optional<CalibrationAnswer> AskCalibration(const CalibrationQuestion& question) override;

private:
    ModalRunner& runner_;
};
