// The desktop's message boxes, shown through the program's modal runner.
#pragma once

#include "support/services.h"

class ModalRunner;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(ModalRunner& runner) : runner_(runner) {}
    void ShowMessage(const std::string& text) override;

private:
    ModalRunner& runner_;
};
