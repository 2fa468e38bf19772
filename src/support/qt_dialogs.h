// The desktop's message boxes.
#pragma once

#include "support/services.h"

class QtDialogs final : public Dialogs {
  public:
    void ShowMessage(const std::string& text) override;
};
