#include "audio/qt/qt_audio_thread.h"

QtAudioThread::QtAudioThread() : runner_(new AudioJobRunner) {
    thread_.setObjectName("audio");
    runner_->moveToThread(&thread_);
    thread_.start();
}

QtAudioThread::~QtAudioThread() {
    thread_.quit();
    thread_.wait();
    delete runner_;
}

void AudioJobRunner::RunJob() {
    if (handOff.load(std::memory_order_acquire) == 1) {
        (*job)();
    }
    handOff.store(2, std::memory_order_release);
}

void QtAudioThread::Run(const std::function<void()>& work) {
    if (QThread::currentThread() == &thread_) {
        work();
        return;
    }
    // The blocking call orders everything already; the explicit release/acquire
    // pairs state it where a race detector can see it: what this thread wrote
    // before is visible to `work`, and what `work` wrote is visible here after.
    std::lock_guard lock(runMutex_);
    runner_->job = &work;
    runner_->handOff.store(1, std::memory_order_release);
    QMetaObject::invokeMethod(runner_, "RunJob", Qt::BlockingQueuedConnection);
    runner_->handOff.load(std::memory_order_acquire);
}
