// The PulseAudio backend's playback stream, fed with blocks of memory. It is tied
// to its device (it is not moved to another one when that goes), so a device or
// server that goes away ends it as if it had played everything.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "audio/pulse/pulse_connection.h"
#include "audio/stream/block_queue.h"
#include "audio/stream/stream_backend.h"
#include "audio/stream/stream_clock.h"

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
    std::uint64_t writtenBytes_ = 0;  // handed to the server
    PlayClock clock_;
};
