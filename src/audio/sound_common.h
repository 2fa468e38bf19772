// Pieces both sound backends share: zeroed buffer memory, format checks, and the
// region arithmetic of Lock and Unlock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "audio/sound_layer.h"

// Zero-filled memory from calloc: large blocks come straight from the system as
// untouched zero pages, so a long ring costs memory only where it is written.
class ZeroedBytes {
  public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size);
    std::uint8_t* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return block_ != nullptr; }

  private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> block_;
    std::size_t size_ = 0;
};

// The largest buffer the backends create: 256 MiB.
constexpr DWORD MaxSoundBufferBytes = 256u * 1024u * 1024u;

// DS_OK for PCM, 1 or 2 channels, 16 bits, nBlockAlign = 2 x channels and a rate in
// [minimumRate, maximumRate]; DSERR_INVALIDPARAM for a null format, otherwise
// DSERR_BADFORMAT.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format, DWORD minimumRate, DWORD maximumRate);

// The regions of a lock of `bytes` bytes at `offset` in a buffer of `length` bytes
// at `base`: one, or two when the span passes the end (the second at the start).
// Without room for a second region (audio2 or bytes2 null) only the first is
// given. `entireBuffer` locks everything as one region. Outputs are set to null/0
// first; a span that does not fit gives DSERR_INVALIDPARAM.
HRESULT LockRegions(std::uint8_t* base, DWORD length, DWORD offset, DWORD bytes, bool entireBuffer,
                    void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2);

// DS_OK when the regions lie inside the buffer (a null region with 0 bytes is fine).
HRESULT CheckUnlockRegions(const std::uint8_t* base, DWORD length, const void* audio1, DWORD bytes1,
                           const void* audio2, DWORD bytes2);

// Copies the fields of `from` that lie wholly inside the first `bytesAllocated`
// bytes of the 18-byte record into `to`; returns the byte count copied (at most 18).
DWORD CopyWaveFormat(const WAVEFORMATEX& from, WAVEFORMATEX& to, DWORD bytesAllocated);

// Frames a device takes between times `from` and `to` (nanoseconds) at `rate`: one
// at every whole multiple of 1/rate seconds.
std::uint64_t FramesBetween(std::uint64_t fromNanoseconds, std::uint64_t toNanoseconds, DWORD rate);
