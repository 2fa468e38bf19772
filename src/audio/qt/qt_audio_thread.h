// The Qt backend's audio thread: one thread with its own event loop in which every
// audio object of a sound system lives. The user-interface thread hands it jobs and
// waits for each at most a short answer time: Qt's audio layer may wait without a
// deadline for a server that does not answer, and the window must not wait with it.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "audio/stream/stream_backend.h"

class QThread;

// The jobs handed to an audio thread and how far it has got with them; shared by
// the thread's owner, its runner and every job still on its way.
struct AudioJobQueue;

// The object in the audio thread that runs the jobs handed to it. It is called by
// name, so the queued call carries no data of ours: the jobs go through the job
// queue alone, under its lock, where a race detector sees the hand-over.
class AudioJobRunner : public QObject {
    Q_OBJECT

  public:
    explicit AudioJobRunner(std::shared_ptr<AudioJobQueue> queue);
    ~AudioJobRunner() override;
    // Runs the oldest job waiting.
    Q_INVOKABLE void RunNext();

  private:
    std::shared_ptr<AudioJobQueue> queue_;
};

// How a job handed to the audio thread went, as far as its caller waited.
enum class AudioJobResult {
    Done,     // it ran to its end within the answer time
    Late,     // it was handed over and runs, or has yet to run, after the caller gave up
    NotSent,  // the thread is stuck on an earlier job: this one was not handed over
};

// Whether a job is handed over while the thread is stuck on an earlier one.
enum class WhenStuck {
    Refuse,  // no: a call that needs the thread fails at once, and nothing piles up
    Queue,   // yes, to run when the thread gets to it: for stopping and releasing
};

// The parts of Qt's audio layer, each set up on its first use.
enum class QtAudioPart { DeviceLists, Source, Sink, StuckThread };

// Makes the process end at once, with its exit status, after main has returned and
// before Qt tears its audio layer down, which is not safe (see the source). Called
// once `part` has been set up, so that this runs before that part's teardown; later
// calls for the same part do nothing.
void EndBeforeQtAudioTeardown(QtAudioPart part);

// One thread with its own event loop for every audio object of a sound system.
//
// A job runs in the thread, in the order handed over, and may run after its caller
// gave up on it, or after the caller is gone: it must own everything it uses
// (copies and shared state, never references into the caller's stack). A job that
// has not ended by its caller's deadline makes the thread stuck until it ends;
// meanwhile Run refuses jobs at once unless told to queue them.
class QtAudioThread {
  public:
    explicit QtAudioThread(int answerMilliseconds = StreamAnswerMilliseconds);
    // Asks the thread to end once it has run the jobs handed over, and waits for that
    // at most the answer time (not at all while it is stuck). A thread that has not
    // ended then is left running.
    ~QtAudioThread();
    QtAudioThread(const QtAudioThread&) = delete;
    QtAudioThread& operator=(const QtAudioThread&) = delete;

    // Hands `job` to the thread and waits until it has run, at most the answer time
    // (not at all while the thread is stuck). Called from the thread itself, it runs
    // the job at once.
    AudioJobResult Run(std::function<void()> job, WhenStuck whenStuck = WhenStuck::Refuse);

  private:
    // Queues `job` and calls the runner for it; under the queue's lock. Its ticket.
    std::uint64_t HandOver(std::function<void()> job);

    std::shared_ptr<AudioJobQueue> queue_;
    QThread* thread_;         // kept running, not destroyed, when stuck at the end
    AudioJobRunner* runner_;  // lives in the audio thread and ends with it
    int answerMilliseconds_;
};
