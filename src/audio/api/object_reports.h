// What the objects report about themselves, the same for every backend: the
// caller's record is checked, then filled.
#pragma once

#include "audio/api/capture_ring.h"
#include "audio/api/sound_layer.h"

// GetCaps of an output device: `values`, with dwSize set; DSERR_INVALIDPARAM for a
// null or wrongly sized record.
HRESULT ReportOutputCaps(DSCAPS* caps, const DSCAPS& values);

// GetCaps of a capture device with `channels` channels of its own: dwChannels is 1
// or 2 (at most two are captured); it names no standard formats. DSERR_INVALIDPARAM for a null or wrongly sized record.
HRESULT ReportCaptureCaps(DSCCAPS* caps, DWORD channels);

// GetCaps of a capture buffer made with `flags` and `bufferBytes`; DSERR_INVALIDPARAM
// for a null or wrongly sized record.
HRESULT ReportCaptureBufferCaps(DSCBCAPS* caps, DWORD flags, DWORD bufferBytes);

// GetFormat of a capture buffer: CopyWaveFormat of `from` into `format`, the count in
// `bytesWritten` (if given); DSERR_INVALIDPARAM for a null format.
HRESULT ReportWaveFormat(const WAVEFORMATEX& from, WAVEFORMATEX* format, DWORD bytesAllocated,
                         DWORD* bytesWritten);

// GetStatus of a capture buffer over its ring: the ring's failure while it has
// failed, otherwise DSCBSTATUS_CAPTURING and DSCBSTATUS_LOOPING as it runs;
// DSERR_INVALIDPARAM for a null status.
HRESULT ReportCaptureStatus(const CaptureRing& ring, DWORD* status);

// GetStatus of a secondary buffer: DSBSTATUS_PLAYING while it plays;
// DSERR_INVALIDPARAM for a null status.
HRESULT ReportPlayStatus(bool playing, DWORD* status);

// GetCurrentPosition of a secondary buffer that has played `playedBytes`: it is
// written once before it plays, so both cursors stand there. Either may be null.
HRESULT ReportPlayCursors(DWORD playedBytes, DWORD* playCursor, DWORD* writeCursor);
