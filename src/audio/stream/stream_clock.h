// The time rules both server backends apply to their streams, on a clock that is
// the steady clock or one a test steps:
//   - CaptureWatch, the "no sound" watchdog of a running capture: a capture that has
//     delivered nothing for StreamStallMilliseconds has lost its device or its
//     server, even when the server does not say so;
//   - PlayClock, the play cursor and the end of a play stream: the cursor follows the
//     server's count of bytes played, but never runs ahead of the time since the
//     start nor past what was queued; a stream whose server count stands still while
//     sound remains has stalled, and one still going long after its sound should
//     have ended is ended all the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "audio/api/sound_layer.h"

using StreamTime = std::chrono::steady_clock::time_point;
using StreamClock = std::function<StreamTime()>;

// The steady clock.
StreamClock SteadyStreamClock();

class CaptureWatch {
  public:
    // How often the backends look.
    static constexpr int CheckMilliseconds = 250;

    explicit CaptureWatch(StreamClock clock = SteadyStreamClock());
    // A capture starts; `delivered` is the byte count handed over so far.
    void Start(std::uint64_t delivered);
    // One look at the count handed over so far: true when it has not grown for
    // more than StreamStallMilliseconds.
    bool Stalled(std::uint64_t delivered);

  private:
    StreamClock clock_;
    std::uint64_t lastDelivered_ = 0;
    StreamTime lastChange_{};
};

class PlayClock {
  public:
    // How often the backends poll a playing stream.
    static constexpr int PollMilliseconds = 10;
    // The last resort: a stream still going this long after its sound and the
    // server's buffer should have ended is ended.
    static constexpr auto Overtime = std::chrono::milliseconds(3000);

    // For sound of `rate` frames a second, `blockAlign` bytes a frame.
    PlayClock(DWORD rate, WORD blockAlign, StreamClock clock = SteadyStreamClock());

    // A stream opens: nothing queued or played, times count from now.
    void Open();
    // `bytes` more are queued: the expected end moves on by their length.
    void Queue(std::uint64_t bytes);
    // The sound the server holds beyond what it has played.
    void SetServerBuffer(std::chrono::microseconds buffer) { serverBuffer_ = buffer; }

    // One poll: the play cursor in bytes from the server's count of bytes played (or
    // taken), or from the last count when the server gives none now.
    std::uint64_t Cursor(std::optional<std::uint64_t> serverBytes);
    // The server's count has stood still for more than StreamStallMilliseconds
    // while queued sound remains.
    bool Stalled() const;
    // The queued sound and the server's buffer should have ended `margin` ago.
    bool PastEnd(std::chrono::milliseconds margin) const;
    bool Overdue() const { return PastEnd(Overtime); }

    std::uint64_t Queued() const { return queued_; }

  private:
    std::uint64_t BytesFor(std::chrono::microseconds time) const;

    StreamClock clock_;
    DWORD rate_;
    WORD blockAlign_;
    std::chrono::microseconds serverBuffer_{0};
    StreamTime opened_{};
    StreamTime expectedEnd_{};
    std::uint64_t queued_ = 0;
    std::uint64_t cursor_ = 0;
    std::uint64_t serverBytes_ = 0;
    StreamTime serverChange_{};
};
