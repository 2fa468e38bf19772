/*
 * Validates buffer requests and does the byte and frame arithmetic for sound buffers. The request
 * checks run from record to format to size, and each later step relies on the earlier ones having
 * passed. The functions keep no state and report through result codes or counts.
 */
#include "audio/api/buffer_checks.h"

#include <algorithm>

#include "audio/api/capture_ring.h"

HRESULT CheckPcmFormat(const WAVEFORMATEX* format, DWORD minimumRate, DWORD maximumRate) {
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    const bool channelsOk = format->nChannels == 1 || format->nChannels == 2;
    // Stereo needs a block of 2 x 2 = 4 bytes, mono one of 2.
    const bool layoutOk = format->wFormatTag == WAVE_FORMAT_PCM && channelsOk &&
                          format->wBitsPerSample == 16 &&
                          format->nBlockAlign == 2 * format->nChannels;
    const bool rateOk =
        format->nSamplesPerSec >= minimumRate && format->nSamplesPerSec <= maximumRate;
    return layoutOk && rateOk ? DS_OK : DSERR_BADFORMAT;
}

HRESULT CheckSoundBufferDesc(const DSBUFFERDESC* desc, const void* outer) {
    if (desc == nullptr || desc->dwSize != DSBufferDescSize || outer != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

HRESULT CheckPrimaryBufferDesc(const DSBUFFERDESC& desc) {
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

HRESULT CheckSecondaryBufferFormat(const DSBUFFERDESC& desc, DWORD minimumRate, DWORD maximumRate) {
    // The format must pass first: it rules out the null pointer and the zero nBlockAlign that the
    // size check would divide by.
    if (const HRESULT format = CheckPcmFormat(desc.lpwfxFormat, minimumRate, maximumRate);
        format != DS_OK) {
        return format;
    }
    return CheckBufferSize(*desc.lpwfxFormat, desc.dwBufferBytes);
}

HRESULT CheckCaptureBufferDesc(const DSCBUFFERDESC* desc, const void* outer) {
    if (desc == nullptr || desc->dwSize != DSCBufferDescSize || outer != nullptr) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

HRESULT CheckCaptureBufferFormat(const DSCBUFFERDESC& desc, DWORD minimumRate, DWORD maximumRate,
                                 const CaptureFormatTaken& deviceTakes) {
    if (const HRESULT format = CheckPcmFormat(desc.lpwfxFormat, minimumRate, maximumRate);
        format != DS_OK) {
        return format;
    }
    // An empty function means that the device sets no further limit.
    if (deviceTakes && !deviceTakes(*desc.lpwfxFormat)) {
        return DSERR_BADFORMAT;
    }
    return CheckBufferSize(*desc.lpwfxFormat, desc.dwBufferBytes);
}

HRESULT LockRegions(std::uint8_t* base, DWORD length, DWORD offset, DWORD bytes, bool entireBuffer,
                    void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2) {
    if (audio1 == nullptr || bytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *audio1 = nullptr;
    *bytes1 = 0;
    if (audio2 != nullptr) {
        *audio2 = nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = 0;
    }
    if (entireBuffer) {
        offset = 0;
        bytes = length;
    }
    // An offset at or past length also refuses an empty buffer, and leaves length - offset above
    // zero below.
    if (base == nullptr || offset >= length || bytes == 0 || bytes > length) {
        return DSERR_INVALIDPARAM;
    }
    // Comparing with length - offset avoids an overflow of offset + bytes. With length 1000,
    // offset 900 and 300 bytes, the first region has 100 bytes and the second the other 200 at
    // base.
    const DWORD first = bytes <= length - offset ? bytes : length - offset;
    *audio1 = base + offset;
    *bytes1 = first;
    if (first < bytes && audio2 != nullptr && bytes2 != nullptr) {
        *audio2 = base;
        *bytes2 = bytes - first;
    }
    return DS_OK;
}

HRESULT CheckUnlockRegions(const std::uint8_t* base, DWORD length, const void* audio1, DWORD bytes1,
                           const void* audio2, DWORD bytes2) {
    const auto inside = [&](const void* region, DWORD bytes) {
        if (region == nullptr) {
            return bytes == 0;
        }
        const auto* p = static_cast<const std::uint8_t*>(region);
        // The pointer is placed within the buffer before the subtraction, so the remainder cannot
        // be negative. A region starting exactly at the end passes only with 0 bytes.
        return p >= base && p <= base + length && bytes <= static_cast<DWORD>(base + length - p);
    };
    return inside(audio1, bytes1) && inside(audio2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
}

std::uint64_t FramesBetween(std::uint64_t fromNanoseconds, std::uint64_t toNanoseconds,
                            DWORD rate) {
    if (toNanoseconds <= fromNanoseconds) {
        return 0;
    }
    // Counts frames from time zero and subtracts, so adjoining intervals add up without drift: at
    // 44,100 Hz ten steps of 1 ms total 441 frames, where rounding each step down would give 440.
    // The 128-bit product is needed because 64 bits would overflow after about 4.8 days at that
    // rate.
    const auto framesAt = [rate](std::uint64_t ns) {
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ns) * rate /
                                          1'000'000'000u);
    };
    return framesAt(toNanoseconds) - framesAt(fromNanoseconds);
}

DWORD CopyWaveFormat(const WAVEFORMATEX& from, WAVEFORMATEX& to, DWORD bytesAllocated) {
    const DWORD count = std::min(bytesAllocated, WaveFormatBytes);
    // Offsets are those of the packed record. With 15 bytes allowed, nBlockAlign (12 to 13) is
    // copied and wBitsPerSample (14 to 15) is not, yet 15 is returned. Fields that do not fit keep
    // their old value in the target.
    const auto fits = [count](DWORD at, DWORD size) { return at + size <= count; };
    if (fits(0, 2)) {
        to.wFormatTag = from.wFormatTag;
    }
    if (fits(2, 2)) {
        to.nChannels = from.nChannels;
    }
    if (fits(4, 4)) {
        to.nSamplesPerSec = from.nSamplesPerSec;
    }
    if (fits(8, 4)) {
        to.nAvgBytesPerSec = from.nAvgBytesPerSec;
    }
    if (fits(12, 2)) {
        to.nBlockAlign = from.nBlockAlign;
    }
    if (fits(14, 2)) {
        to.wBitsPerSample = from.wBitsPerSample;
    }
    if (fits(16, 2)) {
        to.cbSize = from.cbSize;
    }
    return count;
}

HRESULT CheckBufferSize(const WAVEFORMATEX& format, DWORD bytes) {
    // Zero needs its own test, as it divides evenly by any block. nBlockAlign must not be zero
    // here.
    if (bytes == 0 || bytes > MaxSoundBufferBytes || bytes % format.nBlockAlign != 0) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

DWORD BacklogBytes(const WAVEFORMATEX& format) {
    // Rounded down to whole frames before the block size is applied, so the limit never splits a
    // frame.
    const std::uint64_t frames =
        std::uint64_t{format.nSamplesPerSec} * CaptureBacklogMilliseconds / 1000;
    return static_cast<DWORD>(frames * format.nBlockAlign);
}
