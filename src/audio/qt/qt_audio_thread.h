// The Qt backend's audio thread: one thread with its own event loop in which every
// audio object of a sound system lives. The user-interface thread hands it jobs.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

// The object in the audio thread that runs the jobs handed to it. The job is
// called by name, so the queued call carries no data of ours: the job pointer and
// its ordering go through `handOff` alone.
class AudioJobRunner : public QObject {
    Q_OBJECT

  public:
    Q_INVOKABLE void RunJob();

    const std::function<void()>* job = nullptr;
    // 1: `job` and what the caller wrote before are published; 2: the job is done
    // and what it wrote is published.
    std::atomic<int> handOff{0};
};

// One thread with its own event loop for every audio object of a sound system.
class QtAudioThread {
  public:
    QtAudioThread();
    ~QtAudioThread();
    QtAudioThread(const QtAudioThread&) = delete;
    QtAudioThread& operator=(const QtAudioThread&) = delete;
    // Runs `work` in the audio thread and waits for it.
    void Run(const std::function<void()>& work);

  private:
    QThread thread_;
    AudioJobRunner* runner_;  // lives in the audio thread
    std::mutex runMutex_;     // one job at a time
};
