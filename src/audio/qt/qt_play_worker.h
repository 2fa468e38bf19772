// The Qt backend's play worker: it lives in the audio thread and feeds blocks of
// memory to a QAudioSink.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <memory>
#include <vector>

#include "audio/stream/stream_backend.h"
#include "audio/stream/stream_clock.h"

class QAudioSink;
class QTimer;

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
    PlayClock clock_;  // since the sink started
};
