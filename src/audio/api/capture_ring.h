// The memory of a capture buffer and the rules by which a device writes into it
// and the program reads it. Both sound backends keep their capture buffers in one.
//
// The device side calls Write with whatever it receives (any byte count, partial
// frames too); the capture cursor covers whole frames only. A one-pass capture
// stops at the end of the ring. A looping one writes round and round, but it never
// overwrites what its reader still needs:
//   - the bytes of a Lock stay untouched until the Unlock;
//   - from its first position query on, the reader is taken to read up to each
//     cursor it is given before it asks again (the scope's reads do), and the
//     device does not write over what it has not taken yet. Unlocking the bytes up
//     to the cursor takes them at once. What does not fit waits in a backlog of up
//     to `backlogBytes` and goes into the ring as soon as the reader makes room.
// So a reader that is late by up to the backlog, or that meets a device which hands
// over more than a ring at once, still gets every sample, in order. A reader that
// falls further behind has lost sound: the ring drops its claim and runs free until
// the next query, and if the reader had taken bytes before, the next position query
// (or the Lock of bytes up to the cursor, should the loss come in between) says
// DSERR_CAPTURELAPPED, once. Before any query the ring holds the newest sound.
//
// A ring whose device goes away (the audio server stopped, the device removed)
// fails: capture ends where it is, and the position and status queries say
// DSERR_NODRIVER (or DSERR_NORESPONSE for a device or server that stopped
// answering) until the ring is stopped or started again. Its bytes stay
// readable, so a recording keeps everything captured up to the loss.
//
// All members may be called from any thread; one mutex guards the state. The
// device writes under it, the reader copies its locked regions outside it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/api/sound_layer.h"
#include "support/zeroed_bytes.h"

// How long a looping ring holds sound back for a reader that is behind.
constexpr DWORD CaptureBacklogMilliseconds = 200;

class CaptureRing {
  public:
    CaptureRing(DWORD bytes, WORD blockAlign, DWORD backlogBytes);
    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    bool Allocated() const { return static_cast<bool>(memory_); }
    DWORD Length() const { return length_; }

    // Capture restarts at offset 0 (the ring's old bytes stay until overwritten);
    // the reader, its lock and the backlog are forgotten.
    void Start(bool looping);
    // Later writes are dropped; the cursor stays. A failure is over: the cursor is
    // given again.
    void Stop();
    // The device side: the device is gone (DSERR_NODRIVER) or does not answer
    // (DSERR_NORESPONSE). Capture ends, and a capture that was running fails with
    // that code (see above). Nothing happens to a ring that is not capturing.
    void Fail(HRESULT reason = DSERR_NODRIVER);
    // The device went away during the capture and nobody has stopped the ring since.
    bool Failed() const;
    // The code of that failure; DS_OK while the ring has not failed.
    HRESULT Failure() const;
    bool Capturing() const;
    bool Looping() const;

    // The device side: appends `bytes` bytes. True when this filled a one-pass
    // capture, which has then stopped.
    bool Write(const std::uint8_t* data, std::size_t bytes);
    // The device side: `bytes` (whole frames) that the device took but that never
    // reach the ring; the cursor moves past them as if they had been overwritten.
    void Skip(std::uint64_t bytes);

    // The capture cursor (either pointer may be null): bytes captured since Start,
    // modulo the length when looping; a one-pass capture stops at the length.
    // DS_OK, or DSERR_CAPTURELAPPED when the reader has lost sound since the last
    // report (the cursor is given all the same); DSERR_NODRIVER (nothing given) while
    // the ring has failed.
    HRESULT Position(DWORD* capturePosition, DWORD* readPosition);
    // The regions of LockRegions; DSERR_CAPTURELAPPED (no regions) when a span up to
    // the cursor last given holds sound that has been lost.
    HRESULT Lock(DWORD offset, DWORD bytes, bool entireBuffer, void** audio1, DWORD* bytes1,
                 void** audio2, DWORD* bytes2);
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2);

  private:
    std::uint64_t Published() const { return written_ - written_ % blockAlign_; }
    // True when a span of `bytes` from `offset` ends at the cursor last given.
    bool EndsAtReportedCursor(DWORD offset, std::uint64_t bytes) const;
    // Bytes that may be written at the current position now.
    std::uint64_t Room() const;
    // Writes what fits at the current position; advances `data` and `bytes`.
    void Place(const std::uint8_t*& data, std::size_t& bytes);
    void FlushBacklog();
    // The reader is more than a ring and the backlog behind.
    void Overflow();

    mutable std::mutex mutex_;
    ZeroedBytes memory_;
    const DWORD length_;
    const WORD blockAlign_;
    const DWORD backlogLimit_;

    bool capturing_ = false;
    bool looping_ = false;
    bool failed_ = false;
    HRESULT failure_ = DSERR_NODRIVER;
    std::uint64_t written_ = 0;  // bytes placed into the ring since Start
    std::vector<std::uint8_t> backlog_;
    std::size_t backlogStart_ = 0;  // bytes of backlog_ already placed

    bool reported_ = false;         // a cursor has been given since Start
    std::uint64_t reportedAt_ = 0;  // ... and this is where it stood (bytes since Start)
    bool following_ = false;        // the reader takes the bytes up to the cursor
    std::uint64_t taken_ = 0;       // ... and has taken these (bytes since Start)
    bool tookAny_ = false;          // the reader has unlocked bytes up to a cursor
    bool lapped_ = false;           // sound lost that no call has reported yet
    bool locked_ = false;
    DWORD lockOffset_ = 0;
    DWORD lockBytes_ = 0;
};
