// The Qt backend's audio thread and the workers that live in it: a capture worker
// that writes a QAudioSource's data into a capture ring, and a play worker that
// feeds blocks of memory to a QAudioSink. The user-interface thread talks to them
// through blocking calls and reads their progress from atomics, so capture and
// playback go on while it is busy.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/capture_ring.h"
#include "audio/sound_common.h"
#include "audio/stream_backend.h"

class QAudioSink;
class QAudioSource;
class QTimer;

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

// The QIODevice a QAudioSource writes into: hands every byte to a capture ring and
// calls `onFull` (in the writing thread) when a one-pass capture has just filled it.
class RingWriter : public QIODevice {
  public:
    RingWriter(std::shared_ptr<CaptureRing> ring, std::function<void()> onFull);
    // Bytes handed over so far.
    std::uint64_t Delivered() const { return delivered_.load(std::memory_order_relaxed); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 bytes) override;

  private:
    std::shared_ptr<CaptureRing> ring_;
    std::function<void()> onFull_;
    std::atomic<std::uint64_t> delivered_{0};
};

// Lives in the audio thread; every call comes from there.
class CaptureWorker : public QObject {
  public:
    explicit CaptureWorker(std::shared_ptr<CaptureRing> ring);
    ~CaptureWorker() override;
    // Starts the device writing into the ring (which the caller has started); false
    // if the device refuses.
    bool Start(const QAudioDevice& device, const QAudioFormat& format);
    void Stop();

  private:
    // Every quarter of a second while capturing: fails the ring when nothing has
    // come for StreamStallMilliseconds, or when the device is no longer listed (an
    // audio server may move the stream of a removed device to another device,
    // without a word: the capture would go on, but no longer from the input chosen).
    void Watch();

    std::shared_ptr<CaptureRing> ring_;
    std::unique_ptr<RingWriter> writer_;
    std::unique_ptr<QAudioSource> source_;
    QTimer* watchdog_;
    QByteArray deviceId_;
    QElapsedTimer sinceData_;
    std::uint64_t lastDelivered_ = 0;
};

class BlockReader;

// Lives in the audio thread; every call comes from there.
class PlayWorker : public QObject {
  public:
    PlayWorker(QAudioDevice device, QAudioFormat format, std::shared_ptr<PlayProgress> progress);
    ~PlayWorker() override;
    // Queues a block: `data` must stay valid until it has played or Stop; `owned`
    // may hold the bytes instead (then `data` is ignored). Starts the sink if it is
    // not playing; false if the device refuses.
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned);
    // Stops and drops everything queued.
    void Stop();

  private:
    void Poll();

    QAudioDevice device_;
    QAudioFormat format_;
    std::shared_ptr<PlayProgress> progress_;
    std::unique_ptr<BlockReader> reader_;
    std::unique_ptr<QAudioSink> sink_;
    QTimer* timer_;
    QElapsedTimer clock_;            // since the sink started
    qint64 expectedEndMs_ = 0;       // when the queued blocks end, on clock_
    std::uint64_t queuedBytes_ = 0;  // since the sink started
    std::uint64_t lastHanded_ = 0;   // bytes the server had taken at the last change
    qint64 lastHandedMs_ = 0;        // ... and when that was, on clock_
};
