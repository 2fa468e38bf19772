/*
 * Judges from time and byte counts whether a stream still moves. A capture watch is started with a
 * count and then asked again and again; a play clock is opened, told of queued bytes, then polled.
 * Cursor records when the server's count last changed and Stalled reads that record, so each poll
 * must call Cursor before Stalled.
 */
#include "audio/stream/stream_clock.h"

#include <algorithm>

#include "audio/stream/stream_backend.h"

StreamClock SteadyStreamClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

CaptureWatch::CaptureWatch(StreamClock clock) : clock_(std::move(clock)) {}

void CaptureWatch::Start(std::uint64_t delivered) {
    lastDelivered_ = delivered;
    lastChange_ = clock_();
}

bool CaptureWatch::Stalled(std::uint64_t delivered) {
    const StreamTime now = clock_();
    if (delivered != lastDelivered_) {
        lastDelivered_ = delivered;
        lastChange_ = now;
    }
    return now - lastChange_ > std::chrono::milliseconds(StreamStallMilliseconds);
}

PlayClock::PlayClock(DWORD rate, WORD blockAlign, StreamClock clock)
    : clock_(std::move(clock)), rate_(rate), blockAlign_(blockAlign) {}

void PlayClock::Open() {
    opened_ = clock_();
    expectedEnd_ = opened_;
    serverChange_ = opened_;
    queued_ = 0;
    cursor_ = 0;
    serverBytes_ = 0;
}

void PlayClock::Queue(std::uint64_t bytes) {
    queued_ += bytes;
    const std::uint64_t frames = bytes / std::max<WORD>(blockAlign_, 1);
    // 17640 bytes at 4 bytes a frame are 4410 frames, which at 44100 a second last 100000
    // microseconds. The lower bound of 1 avoids a division by zero.
    const auto length =
        std::chrono::microseconds(frames * 1'000'000 / std::max<DWORD>(rate_, 1));
    // After a gap the new sound counts from now, not from an end already past.
    expectedEnd_ = std::max(expectedEnd_, clock_()) + length;
}

std::uint64_t PlayClock::BytesFor(std::chrono::microseconds time) const {
    const auto microseconds = static_cast<std::uint64_t>(std::max<std::int64_t>(time.count(), 0));
    // Dividing before multiplying by blockAlign_ keeps the result on a whole frame.
    return microseconds * rate_ / 1'000'000 * blockAlign_;
}

std::uint64_t PlayClock::Cursor(std::optional<std::uint64_t> serverBytes) {
    if (!serverBytes) {
        return cursor_;
    }
    const StreamTime now = clock_();
    if (*serverBytes != serverBytes_) {
        serverBytes_ = *serverBytes;
        serverChange_ = now;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - opened_);
    cursor_ = std::min({*serverBytes, BytesFor(elapsed), queued_});
    return cursor_;
}

bool PlayClock::Stalled() const {
    return serverBytes_ < queued_ &&
           clock_() - serverChange_ > std::chrono::milliseconds(StreamStallMilliseconds);
}

bool PlayClock::PastEnd(std::chrono::milliseconds margin) const {
    return clock_() > expectedEnd_ + serverBuffer_ + margin;
}
