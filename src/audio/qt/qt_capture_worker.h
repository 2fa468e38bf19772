// The Qt backend's capture worker: it lives in the audio thread and writes what a
// QAudioSource captures into a capture ring.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "audio/api/capture_ring.h"
#include "audio/api/first_channel_filter.h"
#include "audio/stream/stream_backend.h"
#include "audio/stream/stream_clock.h"

class QAudioSource;
class QTimer;

// The QIODevice a QAudioSource writes into: hands every byte to a capture ring and
// calls `onFull` (in the writing thread) when a one-pass capture has just filled it.
class RingWriter : public QIODevice {
  public:
    RingWriter(std::shared_ptr<CaptureRing> ring, std::function<void()> onFull);
    // Bytes handed over so far.
    std::uint64_t Delivered() const { return delivered_.load(std::memory_order_relaxed); }
    // From now on the source writes two-channel frames of which only the first
    // (left) channel goes into the ring (true), or everything goes in (false).
    // Called before the source starts, in the writing thread.
    void KeepFirstChannel(bool firstOnly);

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 bytes) override;

  private:
    std::shared_ptr<CaptureRing> ring_;
    std::function<void()> onFull_;
    std::atomic<std::uint64_t> delivered_{0};
    bool firstOnly_ = false;
    FirstChannelFilter filter_;
};

// Lives in the audio thread; every call comes from there.
class CaptureWorker : public QObject {
  public:
    explicit CaptureWorker(std::shared_ptr<CaptureRing> ring);
    ~CaptureWorker() override;
    // Starts the device writing into the ring (which the caller has started); false
    // if the device refuses. `firstChannel` (a one-channel format): the device is
    // opened with two channels and the ring gets the left one alone, not Qt's or
    // the server's mix of them.
    bool Start(const QAudioDevice& device, const QAudioFormat& format, bool firstChannel);
    void Stop();

  private:
    // Every quarter of a second while capturing: fails the ring when nothing has
    // come for StreamStallMilliseconds, or when the device is no longer listed (an
    // audio server may move the stream of a removed device to another device,
    // without a word: the capture would go on, but no longer from the input chosen),
    // or is listed with fewer channels than the capture takes.
    void Watch();

    std::shared_ptr<CaptureRing> ring_;
    std::unique_ptr<RingWriter> writer_;
    std::unique_ptr<QAudioSource> source_;
    QTimer* watchdog_;
    QByteArray deviceId_;
    int channels_ = 1;  // of the capture running
    CaptureWatch watch_;
};
