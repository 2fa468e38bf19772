#include "support/event_loop_waiter.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace {

// Without process descriptors (older kernels) the end is looked for on a timer.
constexpr int EndCheckIntervalMs = 20;

// A descriptor that becomes readable when the program ends, or -1 where the
// kernel has none.
int OpenProcessDescriptor(pid_t processId) {
    return static_cast<int>(syscall(SYS_pidfd_open, processId, 0));
}

bool Ended(pid_t processId) {
    int status = 0;
    return waitpid(processId, &status, WNOHANG) != 0;
}

}  // namespace

void EventLoopProgramWaiter::WaitForEnd(pid_t processId) {
    QEventLoop loop;
    const int descriptor = OpenProcessDescriptor(processId);
    if (descriptor >= 0) {
        // The descriptor becomes readable once the program has ended.
        QSocketNotifier ended(descriptor, QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        loop.exec();
        close(descriptor);
        int status = 0;
        while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    if (Ended(processId)) return;
    QTimer check;
    check.setInterval(EndCheckIntervalMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (Ended(processId)) loop.quit();
    });
    check.start();
    loop.exec();
}
