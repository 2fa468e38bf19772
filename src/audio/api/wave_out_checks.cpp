/*
 * Validates the arguments of waveform output calls and reports the first failed test as an
 * MMRESULT. The header functions test the handle before the header, so an unknown handle with a
 * null header gives MMSYSERR_INVALHANDLE. The WHDR_PREPARED bit in the caller's header links them:
 * preparing sets it, unpreparing clears it and a write requires it.
 */
#include "audio/api/wave_out_checks.h"

#include "audio/api/buffer_checks.h"

MMRESULT CheckWaveOutFormat(const WAVEFORMATEX& format, DWORD minimumRate, DWORD maximumRate) {
    if (format.nSamplesPerSec == 0 || CheckPcmFormat(&format, minimumRate, maximumRate) != DS_OK) {
        return WAVERR_BADFORMAT;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT PrepareWaveHeader(bool handleKnown, WAVEHDR* header) {
    if (!handleKnown) {
        return MMSYSERR_INVALHANDLE;
    }
    // A null data pointer passes when the length is 0.
    if (header == nullptr || (header->lpData == nullptr && header->dwBufferLength != 0)) {
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareWaveHeader(bool handleKnown, WAVEHDR* header) {
    if (!handleKnown) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckWaveHeaderWrite(bool handleKnown, const WAVEHDR* header) {
    if (!handleKnown) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & WHDR_PREPARED) == 0) {
        return WAVERR_UNPREPARED;
    }
    return MMSYSERR_NOERROR;
}
