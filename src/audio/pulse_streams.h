// The PulseAudio backend's streams: a record stream that writes into a capture
// ring and a playback stream fed with blocks of memory. Both are tied to their
// device (they are not moved to another one when it goes), so a device or server
// that goes away ends them: the capture fails its ring, the playback ends as if it
// had played everything.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "audio/block_queue.h"
#include "audio/pulse_connection.h"
#include "audio/stream_backend.h"

class PulseCaptureStream final : public CaptureStream {
  public:
    PulseCaptureStream(std::shared_ptr<PulseConnection> connection,
                       std::shared_ptr<CaptureRing> ring);
    ~PulseCaptureStream() override;
    bool Start(const StreamDevice& device, const WAVEFORMATEX& format) override;
    void Stop() override;

  private:
    void StopLocked();
    void OnRead();
    void OnState();
    bool Watch();

    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<CaptureRing> ring_;
    // All below under the connection's lock.
    pa_stream* stream_ = nullptr;
    pa_time_event* watchdog_ = nullptr;
    bool full_ = false;  // a one-pass ring is full: the rest is not wanted
    std::uint64_t delivered_ = 0;
    std::uint64_t lastDelivered_ = 0;
    std::chrono::steady_clock::time_point lastDataTime_;
};

class PulsePlayStream final : public PlayStream {
  public:
    PulsePlayStream(std::shared_ptr<PulseConnection> connection, StreamDevice device,
                    const WAVEFORMATEX& format, std::shared_ptr<PlayProgress> progress);
    ~PulsePlayStream() override;
    bool Queue(const char* data, std::size_t bytes, std::vector<char> owned) override;
    void Stop() override;

  private:
    bool Open();
    void StopLocked();
    void CancelDrain();
    void Feed(std::size_t writable);
    bool Poll();
    void Finish();

    std::shared_ptr<PulseConnection> connection_;
    StreamDevice device_;
    WAVEFORMATEX format_;
    std::shared_ptr<PlayProgress> progress_;
    // All below under the connection's lock.
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    pa_operation* draining_ = nullptr;
    bool ended_ = false;  // drained, or the stream failed: Poll finishes
    BlockQueue blocks_;
    std::uint64_t queuedBytes_ = 0;   // since the stream opened
    std::uint64_t writtenBytes_ = 0;  // handed to the server
    std::uint64_t lastPlayed_ = 0;
    std::chrono::steady_clock::time_point opened_;
    std::chrono::steady_clock::time_point lastProgress_;
    std::chrono::steady_clock::time_point expectedEnd_;
};
