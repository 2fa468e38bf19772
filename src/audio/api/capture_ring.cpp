/*
 * Stores captured sound in a ring that a device side fills through Write and a reader drains
 * through Position, Lock and Unlock. Positions such as written_, taken_ and reportedAt_ count
 * bytes since Start and are reduced modulo length_ only to address memory. Sound that would hit a
 * lock or bytes the reader has not taken waits in backlog_, and goes in once Position or Unlock
 * makes room. When the backlog grows too long, old sound is given up and the reader is told once
 * through DSERR_CAPTURELAPPED. Public methods take mutex_; the private helpers expect it held.
 */
#include "audio/api/capture_ring.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "audio/api/buffer_checks.h"

// A failed allocation gives length_ 0, and Start then never begins capturing. The block size is at
// least 1 because Overflow divides by it.
CaptureRing::CaptureRing(DWORD bytes, WORD blockAlign, DWORD backlogBytes)
    : memory_(bytes),
      length_(memory_ ? bytes : 0),
      blockAlign_(std::max<WORD>(blockAlign, 1)),
      backlogLimit_(backlogBytes) {}

void CaptureRing::Start(bool looping) {
    std::lock_guard lock(mutex_);
    capturing_ = length_ > 0;
    looping_ = looping;
    failed_ = false;
    written_ = 0;
    backlog_.clear();
    backlogStart_ = 0;
    reported_ = false;
    reportedAt_ = 0;
    following_ = false;
    taken_ = 0;
    tookAny_ = false;
    lapped_ = false;
}

// The backlog and the counters stay, so a later Position or Unlock can still move waiting sound
// into a looping ring. Clearing failed_ lets Position answer again.
void CaptureRing::Stop() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    failed_ = false;
}

// Counts only while capturing, so the first reason stands until Stop or Start.
void CaptureRing::Fail(HRESULT reason) {
    std::lock_guard lock(mutex_);
    if (capturing_) {
        capturing_ = false;
        failed_ = true;
        failure_ = reason;
        backlog_.clear();
        backlogStart_ = 0;
    }
}

bool CaptureRing::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

HRESULT CaptureRing::Failure() const {
    std::lock_guard lock(mutex_);
    return failed_ ? failure_ : DS_OK;
}

bool CaptureRing::Capturing() const {
    std::lock_guard lock(mutex_);
    return capturing_;
}

bool CaptureRing::Looping() const {
    std::lock_guard lock(mutex_);
    return looping_;
}

// Returns true only for the write that fills a one-shot buffer, which also ends the capture; bytes
// beyond its end are dropped.
bool CaptureRing::Write(const std::uint8_t* data, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!capturing_ || bytes == 0) {
        return false;
    }
    if (!looping_) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes, length_ - written_));
        std::memcpy(memory_.data() + written_, data, count);
        written_ += count;
        if (written_ >= length_) {
            capturing_ = false;
            return true;
        }
        return false;
    }
    FlushBacklog();
    // New sound may enter the ring directly only when nothing older waits, or the order would
    // break. Place lowers bytes by what it stored, and the rest is queued.
    if (backlogStart_ == backlog_.size()) {
        Place(data, bytes);
    }
    if (bytes > 0) {
        backlog_.insert(backlog_.end(), data, data + bytes);
        if (backlog_.size() - backlogStart_ > backlogLimit_) {
            Overflow();
        }
    }
    return false;
}

// Moves the write position on without storing anything: the ring keeps its old bytes in that span,
// and a following reader that has taken sound before is told of the gap.
void CaptureRing::Skip(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    if (!capturing_ || !looping_ || bytes == 0) {
        return;
    }
    backlog_.clear();
    backlogStart_ = 0;
    if (following_) {
        lapped_ = lapped_ || tookAny_;
        following_ = false;
    }
    written_ += bytes;
}

HRESULT CaptureRing::Position(DWORD* capturePosition, DWORD* readPosition) {
    std::lock_guard lock(mutex_);
    // On failure the output positions are left untouched.
    if (failed_) {
        return failure_;
    }
    if (looping_ && length_ > 0) {
        // Asking again means the reader is done with the bytes up to the cursor it
        // was given before; a new reader is protected from here on.
        const std::uint64_t lastRing =
            written_ + blockAlign_ > length_ ? written_ + blockAlign_ - length_ : 0;
        // A new reader is given the last ring less one frame. With length 1000, block 4 and
        // written_ 5000, taken_ becomes at least 4004, which leaves no room, so nothing is written
        // over before the reader reports progress.
        if (!following_) {
            following_ = true;
            taken_ = std::max(reported_ ? reportedAt_ : 0, lastRing);
        } else if (reported_) {
            taken_ = std::max(taken_, reportedAt_);
        }
        // Flushed after taken_ has moved, to use the room just freed, and before the cursor is
        // worked out.
        FlushBacklog();
    }
    const std::uint64_t published = Published();
    const auto cursor =
        static_cast<DWORD>(looping_ && length_ > 0 ? published % length_
                                                   : std::min<std::uint64_t>(published, length_));
    if (capturePosition != nullptr) {
        *capturePosition = cursor;
    }
    if (readPosition != nullptr) {
        *readPosition = cursor;
    }
    if (looping_) {
        reported_ = true;
        reportedAt_ = published;
    }
    // The positions are already filled in when the loss is reported, and the flag is cleared so
    // that it is reported once.
    if (lapped_) {
        lapped_ = false;
        return DSERR_CAPTURELAPPED;
    }
    return DS_OK;
}

HRESULT CaptureRing::Lock(DWORD offset, DWORD bytes, bool entireBuffer, void** audio1,
                          DWORD* bytes1, void** audio2, DWORD* bytes2) {
    std::lock_guard lock(mutex_);
    const HRESULT code = LockRegions(memory_.data(), length_, offset, bytes, entireBuffer, audio1,
                                     bytes1, audio2, bytes2);
    if (code != DS_OK) {
        return code;
    }
    if (!entireBuffer && EndsAtReportedCursor(offset, bytes)) {
        // The bytes run from `start` to the cursor: whole unless the device has since
        // written a ring further than `start`.
        const std::uint64_t start = reportedAt_ - bytes;
        // With reportedAt_ 2500 and 400 bytes asked, start is 2100, and in a ring of 1000 the
        // bytes are lost once written_ passes 3100. LockRegions has already filled the outputs, so
        // they are cleared again.
        if (lapped_ || written_ > start + length_) {
            lapped_ = false;
            *audio1 = nullptr;
            *bytes1 = 0;
            if (audio2 != nullptr && bytes2 != nullptr) {
                *audio2 = nullptr;
                *bytes2 = 0;
            }
            return DSERR_CAPTURELAPPED;
        }
    }
    locked_ = true;
    lockOffset_ = entireBuffer ? 0 : offset;
    // Counts only the regions handed out: a caller without room for the second gets no protection
    // for it.
    lockBytes_ = *bytes1 + (bytes2 != nullptr ? *bytes2 : 0);
    return DS_OK;
}

HRESULT CaptureRing::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) {
    std::lock_guard lock(mutex_);
    const HRESULT code =
        CheckUnlockRegions(memory_.data(), length_, audio1, bytes1, audio2, bytes2);
    if (code != DS_OK) {
        return code;
    }
    locked_ = false;
    if (audio1 != nullptr && length_ > 0) {
        const auto offset = static_cast<DWORD>(static_cast<std::uint8_t*>(audio1) - memory_.data());
        // The byte counts passed here tell what was read. Unlocking with 0 bytes releases the lock
        // without marking anything as taken.
        if (EndsAtReportedCursor(offset % length_, std::uint64_t{bytes1} + bytes2)) {
            // The reader has taken everything up to the cursor it was given: from now on
            // the device keeps what it has not taken, unless sound it had not taken
            // was already written over.
            tookAny_ = true;
            if (written_ > reportedAt_ + length_) {
                lapped_ = true;
                following_ = false;
            } else {
                following_ = true;
                taken_ = std::max(taken_, reportedAt_);
            }
        }
    }
    // Sound held back by the lock can enter the ring now.
    FlushBacklog();
    return DS_OK;
}

// With length 1000 and reportedAt_ 2300, offset 900 and 400 bytes match, as both end at 300. The
// test against reportedAt_ keeps the start of the span from falling before the start of the
// capture.
bool CaptureRing::EndsAtReportedCursor(DWORD offset, std::uint64_t bytes) const {
    return looping_ && reported_ && length_ > 0 && bytes > 0 && bytes <= length_ &&
           bytes <= reportedAt_ && (offset + bytes) % length_ == reportedAt_ % length_;
}

std::uint64_t CaptureRing::Room() const {
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
    if (following_) {
        // One frame stays free, because a completely full ring would put the cursor back where the
        // reader stands. With taken_ 2000, length 1000 and block 4, writing may go up to 2996.
        const std::uint64_t limit = taken_ + length_ - blockAlign_;
        room = limit > written_ ? limit - written_ : 0;
    }
    if (locked_) {
        const std::uint64_t at = written_ % length_;
        // Distance from the lock's start forward to the write position; less than lockBytes_ means
        // inside the lock. With length 1000, a lock of 300 bytes at 200 and writing at 700, it is
        // 500, and 500 bytes remain before the lock.
        const std::uint64_t pastLockStart = (at + length_ - lockOffset_) % length_;
        if (lockBytes_ >= length_ || pastLockStart < lockBytes_) {
            return 0;
        }
        room = std::min<std::uint64_t>(room, (lockOffset_ + length_ - at) % length_);
    }
    return room;
}

// Advances the caller's data and bytes past what was stored, so the remainder can be queued. Each
// piece ends at the ring's end or at the room's limit, and room is asked again after each.
void CaptureRing::Place(const std::uint8_t*& data, std::size_t& bytes) {
    while (bytes > 0) {
        const std::uint64_t room = Room();
        if (room == 0) {
            return;
        }
        const std::uint64_t at = written_ % length_;
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>({bytes, length_ - at, room}));
        std::memcpy(memory_.data() + at, data, piece);
        data += piece;
        bytes -= piece;
        written_ += piece;
    }
}

void CaptureRing::FlushBacklog() {
    const std::uint8_t* from = backlog_.data() + backlogStart_;
    std::size_t left = backlog_.size() - backlogStart_;
    Place(from, left);
    backlogStart_ = backlog_.size() - left;
    if (left == 0) {
        backlog_.clear();
        backlogStart_ = 0;
    } else if (backlogStart_ > backlog_.size() / 2) {
        backlog_.erase(backlog_.begin(),
                       backlog_.begin() + static_cast<std::ptrdiff_t>(backlogStart_));
        backlogStart_ = 0;
    }
}

void CaptureRing::Overflow() {
    // Sound is lost either way: let the device write the newest sound over what
    // the reader has not taken, and drop what still does not fit (whole frames). A
    // reader that has never taken anything only watches the cursor: nothing to say.
    lapped_ = lapped_ || tookAny_;
    // Must come before the flush, so that Room no longer spares untaken bytes; a lock still holds.
    following_ = false;
    FlushBacklog();
    const std::size_t pending = backlog_.size() - backlogStart_;
    if (pending > backlogLimit_) {
        const std::size_t excess = pending - backlogLimit_;
        // Rounded up to whole frames: 1010 bytes pending with a limit of 1000 and block 4 drop 12,
        // the oldest first, and leave 998.
        const std::size_t drop =
            std::min(pending, (excess + blockAlign_ - 1) / blockAlign_ * blockAlign_);
        backlog_.erase(backlog_.begin(),
                       backlog_.begin() + static_cast<std::ptrdiff_t>(backlogStart_ + drop));
        backlogStart_ = 0;
    }
}
