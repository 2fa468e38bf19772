// The PulseAudio playback stream: blocks are handed to the server as it asks for
// sound, the play cursor comes from the server's timing, and the end is the
// server's word that everything has been played.
#include <algorithm>
#include <cstring>

#include "audio/pulse/pulse_play_stream.h"
#include "audio/pulse/pulse_stream_setup.h"

namespace {

// A quarter of a second in hand keeps the sound whole on a busy machine; playback
// does not need a short delay.
constexpr pa_usec_t BufferMicroseconds = 250 * PA_USEC_PER_MSEC;

}  // namespace

PulsePlayStream::PulsePlayStream(std::shared_ptr<PulseConnection> connection, StreamDevice device,
                                 const WAVEFORMATEX& format,
                                 std::shared_ptr<PlayProgress> progress)
    : connection_(std::move(connection)),
      device_(std::move(device)),
      format_(format),
      progress_(std::move(progress)),
      clock_(format.nSamplesPerSec, format.nBlockAlign) {
    clock_.SetServerBuffer(std::chrono::microseconds(BufferMicroseconds));
}

PulsePlayStream::~PulsePlayStream() {
    Stop();
}

bool PulsePlayStream::Queue(const char* data, std::size_t bytes, std::vector<char> owned) {
    PulseConnection::Lock lock(*connection_);
    if (stream_ == nullptr || ended_) {
        StopLocked();
        if (!Open()) {
            StopLocked();
            return false;
        }
    }
    blocks_.Append(data, bytes, std::move(owned));
    clock_.Queue(bytes);
    CancelDrain();  // more sound after what was to be the end: play it too
    Feed(pa_stream_writable_size(stream_));
    progress_->playing.store(true);
    return true;
}

bool PulsePlayStream::Open() {
    pa_context* context = connection_->ReadyContext();
    if (context == nullptr) {
        return false;
    }
    stream_ = NewStream(context, "Oscilloscope playback", format_);
    if (stream_ == nullptr) {
        return false;
    }
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream* stream, void* data) {
            auto* self = static_cast<PulsePlayStream*>(data);
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
                self->ended_ = true;  // the device or the server went away
            }
            self->connection_->Signal();
        },
        this);
    pa_stream_set_write_callback(
        stream_,
        [](pa_stream*, std::size_t writable, void* self) {
            static_cast<PulsePlayStream*>(self)->Feed(writable);
        },
        this);
    pa_buffer_attr attributes = ServerChosenBuffer();
    attributes.tlength = static_cast<std::uint32_t>(BytesFor(BufferMicroseconds, format_));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_DONT_MOVE | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
        PA_STREAM_ADJUST_LATENCY);
    // A server that does not answer in time fails the stream as a lost one does;
    // the caller releases it.
    if (pa_stream_connect_playback(stream_, device_.id.c_str(), &attributes, flags, nullptr,
                                   nullptr) < 0 ||
        WaitUntilReady(*connection_, stream_) != DS_OK) {
        return false;
    }
    ended_ = false;
    writtenBytes_ = 0;
    progress_->playedBytes.store(0);
    clock_.Open();
    timer_ = connection_->StartTimer(PlayClock::PollMilliseconds, [this] { return Poll(); });
    return true;
}

void PulsePlayStream::Stop() {
    PulseConnection::Lock lock(*connection_);
    StopLocked();
}

void PulsePlayStream::StopLocked() {
    connection_->CancelTimer(timer_);
    CancelDrain();
    ReleaseStream(stream_);
    blocks_.Clear();
    ended_ = false;
    progress_->playing.store(false);
}

void PulsePlayStream::CancelDrain() {
    if (draining_ != nullptr) {
        pa_operation_cancel(draining_);
        pa_operation_unref(draining_);
        draining_ = nullptr;
    }
}

void PulsePlayStream::Feed(std::size_t writable) {
    if (stream_ == nullptr || ended_) {
        return;
    }
    const std::size_t frame = std::max<std::size_t>(format_.nBlockAlign, 1);
    while (writable >= frame && !blocks_.Empty()) {
        void* buffer = nullptr;
        std::size_t room = writable;
        if (pa_stream_begin_write(stream_, &buffer, &room) < 0 || buffer == nullptr) {
            return;
        }
        room = std::min(room, writable);
        room -= room % frame;
        auto* out = static_cast<char*>(buffer);
        const std::size_t filled = blocks_.Read(out, room);
        // The server takes whole frames: a last partial one is completed with silence.
        const std::size_t whole = (filled + frame - 1) / frame * frame;
        std::memset(out + filled, 0, whole - filled);
        if (whole == 0) {
            pa_stream_cancel_write(stream_);  // only empty blocks were taken
            continue;
        }
        if (pa_stream_write(stream_, buffer, whole, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        writtenBytes_ += filled;
        writable -= whole;
    }
    if (blocks_.Empty() && draining_ == nullptr) {
        // Everything is with the server: it says when it has been played.
        draining_ = pa_stream_drain(
            stream_,
            [](pa_stream*, int, void* data) {
                auto* self = static_cast<PulsePlayStream*>(data);
                pa_operation_unref(self->draining_);
                self->draining_ = nullptr;
                self->ended_ = true;
            },
            this);
    }
}

bool PulsePlayStream::Poll() {
    std::optional<std::uint64_t> serverBytes;
    pa_usec_t time = 0;
    if (stream_ != nullptr && !ended_ && pa_stream_get_time(stream_, &time) >= 0) {
        serverBytes = BytesFor(time, format_);
    }
    progress_->playedBytes.store(clock_.Cursor(serverBytes));
    if (ended_ || clock_.Stalled() || clock_.Overdue()) {
        timer_ = nullptr;  // freed when this tick returns false
        Finish();
        return false;
    }
    return true;
}

void PulsePlayStream::Finish() {
    StopLocked();
    progress_->playedBytes.store(clock_.Queued());
}
