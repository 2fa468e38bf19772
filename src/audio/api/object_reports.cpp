/*
 * Fills caller-supplied records and cursors from values the backend passes in or from the state of
 * a capture ring. Required pointers, and dwSize where there is one, are checked before anything is
 * written, so a refused call leaves the caller's memory as it was.
 */
#include "audio/api/object_reports.h"

#include <algorithm>

#include "audio/api/buffer_checks.h"

HRESULT ReportOutputCaps(DSCAPS* caps, const DSCAPS& values) {
    if (caps == nullptr || caps->dwSize != DSCapsSize) {
        return DSERR_INVALIDPARAM;
    }
    *caps = values;
    // The assignment also copied the dwSize of `values`, which may be unset, so the size is put
    // back.
    caps->dwSize = DSCapsSize;
    return DS_OK;
}

HRESULT ReportCaptureCaps(DSCCAPS* caps, DWORD channels) {
    if (caps == nullptr || caps->dwSize != DSCCapsSize) {
        return DSERR_INVALIDPARAM;
    }
    caps->dwFlags = 0;
    caps->dwFormats = 0;
    // The layer captures one channel or two (the first two of a larger input).
    caps->dwChannels = std::min<DWORD>(channels, 2);
    return DS_OK;
}

HRESULT ReportCaptureBufferCaps(DSCBCAPS* caps, DWORD flags, DWORD bufferBytes) {
    if (caps == nullptr || caps->dwSize != DSCBCapsSize) {
        return DSERR_INVALIDPARAM;
    }
    caps->dwFlags = flags;
    caps->dwBufferBytes = bufferBytes;
    caps->dwReserved = 0;
    return DS_OK;
}

HRESULT ReportWaveFormat(const WAVEFORMATEX& from, WAVEFORMATEX* format, DWORD bytesAllocated,
                         DWORD* bytesWritten) {
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    const DWORD count = CopyWaveFormat(from, *format, bytesAllocated);
    // The count is optional: the format has been copied either way.
    if (bytesWritten != nullptr) {
        *bytesWritten = count;
    }
    return DS_OK;
}

HRESULT ReportCaptureStatus(const CaptureRing& ring, DWORD* status) {
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // A failed ring returns its code before *status is written, so the caller must check the
    // result first.
    if (ring.Failed()) {
        return ring.Failure();
    }
    // Read once, so both bits rest on the same answer: a looping capture gives 1 | 2 = 3, and a
    // stopped ring gives 0 even if it was looping.
    const bool capturing = ring.Capturing();
    *status = (capturing ? DSCBSTATUS_CAPTURING : 0) |
              (capturing && ring.Looping() ? DSCBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT ReportPlayStatus(bool playing, DWORD* status) {
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *status = playing ? DSBSTATUS_PLAYING : 0;
    return DS_OK;
}

HRESULT ReportPlayCursors(DWORD playedBytes, DWORD* playCursor, DWORD* writeCursor) {
    if (playCursor != nullptr) {
        *playCursor = playedBytes;
    }
    if (writeCursor != nullptr) {
        *writeCursor = playedBytes;
    }
    return DS_OK;
}
