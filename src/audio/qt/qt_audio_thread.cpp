#include "audio/qt/qt_audio_thread.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "support/address_sanitizer.h"

#ifdef OSC_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

struct AudioJobQueue {
    struct Entry {
        std::function<void()> job;
        std::uint64_t ticket = 0;
    };

    // True while a job that missed its caller's deadline has not ended.
    bool Stuck() const { return finished < stuckUntil; }

    std::mutex mutex;
    std::condition_variable ended;  // a job has ended
    std::deque<Entry> waiting;      // handed over, not yet taken by the thread
    std::uint64_t handedOver = 0;   // jobs handed over so far; a job's ticket is its number
    std::uint64_t finished = 0;     // the ticket of the last job that ended
    std::uint64_t stuckUntil = 0;   // the ticket of the latest job that missed its deadline
};

namespace {

// The audio threads left running by their owners (see KeepRunning). Never freed on
// purpose: they stay reachable, so no leak checker counts them.
struct KeptThreads {
    std::mutex mutex;
    std::vector<QThread*> threads;
};

KeptThreads& Kept() {
    static auto& kept = *new KeptThreads;
    return kept;
}

// Qt tears its PulseAudio layer down after main has returned, in its static
// destructors, and that teardown is not safe:
// - it aborts when an audio thread still waits inside the layer, since the server's
//   lock cannot be destroyed under a waiter;
// - Qt 6.4 disconnects from the server without taking the lock of its PulseAudio
//   loop, so the loop's thread may meet the change half-made and abort in libpulse
//   ("Assertion '!m->rebuild_pollfds' failed"), now and then, at the end of an
//   orderly run.
// Qt sets the layer up in parts, as they are first used, and registers each part's
// teardown then. A process that used the layer therefore ends at once, with its own
// exit status, once everything up to the static destructors has run. Under the leak
// checker, the check it would have made at the end is made first.
void EndAtOnce(int status, void*) {
    std::fflush(nullptr);
#ifdef OSC_ADDRESS_SANITIZER
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

// Destroying a QThread that still runs ends the program ("QThread: Destroyed while
// thread is still running"). An audio thread stuck in Qt's audio layer, on a server
// that does not answer, is therefore kept, never destroyed: it ends by itself once
// the server answers, or with the process.
void KeepRunning(QThread* thread) {
    KeptThreads& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.threads.push_back(thread);
    EndBeforeQtAudioTeardown(QtAudioPart::StuckThread);
}

}  // namespace

void EndBeforeQtAudioTeardown(QtAudioPart part) {
    // Exit handlers run last registered first: the one registered after the latest
    // part ends the process before any part is torn down.
    static std::once_flag registered[4];
    std::call_once(registered[static_cast<int>(part)], [] { on_exit(EndAtOnce, nullptr); });
}

AudioJobRunner::AudioJobRunner(std::shared_ptr<AudioJobQueue> queue) : queue_(std::move(queue)) {}

AudioJobRunner::~AudioJobRunner() = default;

void AudioJobRunner::RunNext() {
    std::unique_lock lock(queue_->mutex);
    if (queue_->waiting.empty()) {
        return;
    }
    AudioJobQueue::Entry entry = std::move(queue_->waiting.front());
    queue_->waiting.pop_front();
    lock.unlock();
    entry.job();
    // What the job owns goes here, in this thread, as the objects that live here must.
    entry.job = nullptr;
    lock.lock();
    queue_->finished = std::max(queue_->finished, entry.ticket);
    lock.unlock();
    queue_->ended.notify_all();
}

QtAudioThread::QtAudioThread(int answerMilliseconds)
    : queue_(std::make_shared<AudioJobQueue>()),
      thread_(new QThread),
      runner_(new AudioJobRunner(queue_)),
      answerMilliseconds_(answerMilliseconds) {
    thread_->setObjectName("audio");
    runner_->moveToThread(thread_);
    // The runner goes with the thread, whenever that ends (see the destructor).
    QObject::connect(thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_->start();
}

QtAudioThread::~QtAudioThread() {
    bool stuck = false;
    {
        std::unique_lock lock(queue_->mutex);
        stuck = queue_->Stuck();
        // After the jobs handed over before: whatever they release goes first.
        HandOver([] { QThread::currentThread()->quit(); });
    }
    // A thread that is not stuck is still releasing what its jobs owned, which may
    // take a while on a loaded machine; ending the process under it would tear Qt's
    // audio layer down while it is in use. It gets the stall time to finish.
    const int quitMilliseconds = std::max(answerMilliseconds_, StreamStallMilliseconds);
    if (!stuck && QThread::currentThread() != thread_ &&
        thread_->wait(QDeadlineTimer(quitMilliseconds))) {
        delete thread_;
        return;
    }
    KeepRunning(thread_);
}

AudioJobResult QtAudioThread::Run(std::function<void()> job, WhenStuck whenStuck) {
    if (QThread::currentThread() == thread_) {
        job();
        return AudioJobResult::Done;
    }
    std::unique_lock lock(queue_->mutex);
    const bool stuck = queue_->Stuck();
    if (stuck && whenStuck == WhenStuck::Refuse) {
        return AudioJobResult::NotSent;
    }
    const std::uint64_t ticket = HandOver(std::move(job));
    if (stuck) {
        return AudioJobResult::Late;
    }
    const bool done = queue_->ended.wait_for(lock, std::chrono::milliseconds(answerMilliseconds_),
                                             [&] { return queue_->finished >= ticket; });
    if (done) {
        return AudioJobResult::Done;
    }
    queue_->stuckUntil = std::max(queue_->stuckUntil, ticket);
    return AudioJobResult::Late;
}

std::uint64_t QtAudioThread::HandOver(std::function<void()> job) {
    const std::uint64_t ticket = ++queue_->handedOver;
    queue_->waiting.push_back({std::move(job), ticket});
    // One call per job: the runner takes the oldest each time, so they run in order.
    QMetaObject::invokeMethod(runner_, "RunNext", Qt::QueuedConnection);
    return ticket;
}
