// The rules every backend's objects follow: the checks of a buffer request, format
// and size checks, the region arithmetic of Lock and Unlock, the capture backlog
// and the frame grid.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "audio/api/sound_layer.h"
#include "support/zeroed_bytes.h"

// The largest buffer the backends create: 256 MiB.
constexpr DWORD MaxSoundBufferBytes = 256u * 1024u * 1024u;

// DS_OK when bytes is a positive whole number of the format's frames within
// MaxSoundBufferBytes; DSERR_INVALIDPARAM otherwise.
HRESULT CheckBufferSize(const WAVEFORMATEX& format, DWORD bytes);

// DS_OK for PCM, 1 or 2 channels, 16 bits, nBlockAlign = 2 x channels and a rate in
// [minimumRate, maximumRate]; DSERR_INVALIDPARAM for a null format, otherwise
// DSERR_BADFORMAT.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format, DWORD minimumRate, DWORD maximumRate);

// The record of a CreateSoundBuffer request: DSERR_INVALIDPARAM for a null record,
// one of the wrong size, or an outer object; DS_OK otherwise.
HRESULT CheckSoundBufferDesc(const DSBUFFERDESC* desc, const void* outer);

// A primary buffer request names neither a size nor a format: DSERR_INVALIDPARAM
// when it does.
HRESULT CheckPrimaryBufferDesc(const DSBUFFERDESC& desc);

// A secondary buffer request's format and size, in this order: CheckPcmFormat with
// the device's rate range, then CheckBufferSize.
HRESULT CheckSecondaryBufferFormat(const DSBUFFERDESC& desc, DWORD minimumRate, DWORD maximumRate);

// The record of a CreateCaptureBuffer request, as CheckSoundBufferDesc.
HRESULT CheckCaptureBufferDesc(const DSCBUFFERDESC* desc, const void* outer);

// Whether a device captures in a format (asked only for a valid PCM format).
using CaptureFormatTaken = std::function<bool(const WAVEFORMATEX&)>;

// A capture buffer request's format and size, in this order: CheckPcmFormat with
// the device's rate range; DSERR_BADFORMAT when `deviceTakes` (if given) refuses
// the format; CheckBufferSize.
HRESULT CheckCaptureBufferFormat(const DSCBUFFERDESC& desc, DWORD minimumRate, DWORD maximumRate,
                                 const CaptureFormatTaken& deviceTakes = {});

// Hands a new buffer to the caller through `buffer`; DSERR_OUTOFMEMORY, with the
// buffer freed and `buffer` left nil, when its memory could not be had.
template <class Interface, class Buffer>
HRESULT HandOverBuffer(Buffer* created, SoundRef<Interface>& buffer) {
    SoundRef<Interface> handle(created);
    if (!created->Allocated()) {
        return DSERR_OUTOFMEMORY;
    }
    buffer = std::move(handle);
    return DS_OK;
}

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

// The backlog of a looping capture ring in this format: CaptureBacklogMilliseconds
// of sound in whole frames.
DWORD BacklogBytes(const WAVEFORMATEX& format);

// Frames a device takes between times `from` and `to` (nanoseconds) at `rate`: one
// at every whole multiple of 1/rate seconds.
std::uint64_t FramesBetween(std::uint64_t fromNanoseconds, std::uint64_t toNanoseconds, DWORD rate);
