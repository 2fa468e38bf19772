// The support library's program-wide state in one object: error reporting with
// its window, the process launcher that waits with the event loop running, and
// the About box with its settings. The program owns one; its modal windows go
// through the given runner.
#pragma once

#include "support/about_box.h"
#include "support/about_form.h"
#include "support/error_form.h"
#include "support/error_reporting.h"
#include "support/event_loop_waiter.h"
#include "support/external_process.h"
#include "support/modal_runner.h"

class SupportLibrary {
  public:
    explicit SupportLibrary(ModalRunner& runner)
        : errorWindow_(Errors, runner),
          Launcher(Errors, &waiter_),
          AboutWindow(About, Launcher, Errors, runner) {
        Errors.SetErrorWindow(&errorWindow_);
    }
    SupportLibrary(const SupportLibrary&) = delete;
    SupportLibrary& operator=(const SupportLibrary&) = delete;

    // Declared in construction order: the windows and the launcher use Errors.
    ErrorReporting Errors;

  private:
    ErrorFormWindow errorWindow_;
    EventLoopProgramWaiter waiter_;

  public:
    ExternalProcess Launcher;
    AboutSettings About;
    AboutFormBox AboutWindow;
};
