// The PulseAudio record stream: what the server delivers goes into the capture
// ring in the main loop's thread, as it comes.
#include <algorithm>
#include <vector>

#include "audio/pulse/pulse_capture_stream.h"
#include "audio/pulse/pulse_stream_setup.h"

PulseCaptureStream::PulseCaptureStream(std::shared_ptr<PulseConnection> connection,
                                       std::shared_ptr<CaptureRing> ring)
    : connection_(std::move(connection)), ring_(std::move(ring)) {}

PulseCaptureStream::~PulseCaptureStream() {
    Stop();
}

HRESULT PulseCaptureStream::Start(const StreamDevice& device, const WAVEFORMATEX& format,
                                  bool firstChannel) {
    PulseConnection::Lock lock(*connection_);
    StopLocked();
    pa_context* context = connection_->ReadyContext();
    if (context == nullptr) {
        return DSERR_GENERIC;
    }
    stream_ = NewStream(context, "Oscilloscope capture", format, firstChannel);
    if (stream_ == nullptr) {
        return DSERR_GENERIC;
    }
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseCaptureStream*>(self)->OnState(); },
        this);
    pa_stream_set_read_callback(
        stream_,
        [](pa_stream*, std::size_t, void* self) {
            static_cast<PulseCaptureStream*>(self)->OnRead();
        },
        this);
    // About 10 ms per delivery keeps the capture cursor close to real time.
    pa_buffer_attr attributes = ServerChosenBuffer();
    attributes.fragsize =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(BytesFor(10'000, format), 64));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    full_ = false;
    HRESULT ready = DSERR_GENERIC;
    if (pa_stream_connect_record(stream_, device.id.c_str(), &attributes, flags) >= 0) {
        ready = WaitUntilReady(*connection_, stream_);  // DSERR_NORESPONSE past the deadline
    }
    if (ready != DS_OK) {
        StopLocked();
        return ready;
    }
    delivered_ = 0;
    deviceId_ = device.id;
    watch_.Start(delivered_);
    watchdog_ = connection_->StartTimer(CaptureWatch::CheckMilliseconds, [this] { return Watch(); });
    return DS_OK;
}

void PulseCaptureStream::Stop() {
    PulseConnection::Lock lock(*connection_);
    StopLocked();
}

void PulseCaptureStream::StopLocked() {
    connection_->CancelTimer(watchdog_);
    ReleaseStream(stream_);
}

void PulseCaptureStream::OnRead() {
    while (stream_ != nullptr && pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        delivered_ += bytes;
        if (!full_) {
            if (data != nullptr) {
                full_ = ring_->Write(static_cast<const std::uint8_t*>(data), bytes);
            } else {
                // A hole: the server has no sound for this stretch. Silence keeps
                // the samples after it in their place in time.
                const std::vector<std::uint8_t> silence(bytes, 0);
                full_ = ring_->Write(silence.data(), bytes);
            }
        }
        pa_stream_drop(stream_);
    }
    if (full_ && stream_ != nullptr) {
        // The one-pass ring is full: nothing more is wanted from the server.
        if (pa_operation* corking = pa_stream_cork(stream_, 1, nullptr, nullptr)) {
            pa_operation_unref(corking);
        }
    }
}

void PulseCaptureStream::OnState() {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // Our own stops clear this callback first: this is the device or the
        // server going away.
        ring_->Fail();
    }
    connection_->Signal();
}

bool PulseCaptureStream::Watch() {
    if (stream_ == nullptr || !ring_->Capturing()) {
        watchdog_ = nullptr;
        return false;
    }
    if (!watch_.Stalled(delivered_)) {
        return true;
    }
    // No sound for a while. A device the server no longer lists has gone; one it
    // still lists is there, but nothing answers for it (the server is stuck or
    // stopped: its lists could not have changed either).
    const std::vector<StreamDevice> inputs = connection_->Inputs();
    const bool listed = std::any_of(inputs.begin(), inputs.end(),
                                    [this](const StreamDevice& d) { return d.id == deviceId_; });
    watchdog_ = nullptr;
    ring_->Fail(listed ? DSERR_NORESPONSE : DSERR_NODRIVER);
    return false;
}
