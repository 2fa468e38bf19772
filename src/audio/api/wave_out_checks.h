// The checks of the waveform output calls that every sound system makes alike.
// Each takes whether the system knows the handle, since each keeps its own table.
#pragma once

#include "audio/api/sound_layer.h"

// waveOutOpen's format: WAVERR_BADFORMAT unless the rate is above 0 and
// CheckPcmFormat takes the format with the rate range; MMSYSERR_NOERROR otherwise.
MMRESULT CheckWaveOutFormat(const WAVEFORMATEX& format, DWORD minimumRate, DWORD maximumRate);

// waveOutPrepareHeader: MMSYSERR_INVALHANDLE for an unknown handle,
// MMSYSERR_INVALPARAM for a null header or one with a length but no data;
// otherwise marks the header prepared.
MMRESULT PrepareWaveHeader(bool handleKnown, WAVEHDR* header);

// waveOutUnprepareHeader: MMSYSERR_INVALHANDLE for an unknown handle,
// MMSYSERR_INVALPARAM for a null header; otherwise clears the prepared mark.
MMRESULT UnprepareWaveHeader(bool handleKnown, WAVEHDR* header);

// waveOutWrite before the block is taken: MMSYSERR_INVALHANDLE for an unknown
// handle, MMSYSERR_INVALPARAM for a null header, WAVERR_UNPREPARED for a header
// that is not prepared; MMSYSERR_NOERROR otherwise.
MMRESULT CheckWaveHeaderWrite(bool handleKnown, const WAVEHDR* header);
