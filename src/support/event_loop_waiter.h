// Waits for a started program's end inside a local event loop, so the window
// keeps handling its events meanwhile; the wait sleeps until the system reports
// the end instead of polling.
#pragma once

#include "support/external_process.h"

class EventLoopProgramWaiter final : public ProgramWaiter {
  public:
    void WaitForEnd(pid_t processId) override;
};
