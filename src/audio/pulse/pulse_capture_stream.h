// The PulseAudio backend's record stream: it writes into a capture ring what the
// server delivers. It is tied to its device (it is not moved to another one when
// that goes), so a device or server that goes away fails the ring.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "audio/pulse/pulse_connection.h"
#include "audio/stream/stream_backend.h"
#include "audio/stream/stream_clock.h"

class PulseCaptureStream final : public CaptureStream {
  public:
    PulseCaptureStream(std::shared_ptr<PulseConnection> connection,
                       std::shared_ptr<CaptureRing> ring);
    ~PulseCaptureStream() override;
    HRESULT Start(const StreamDevice& device, const WAVEFORMATEX& format,
                  bool firstChannel) override;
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
    std::string deviceId_;
    CaptureWatch watch_;
};
