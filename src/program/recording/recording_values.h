// The current recording and its working copy, shared by recording, playback, the
// recorded view, smoothing and the WAV files.
#pragma once

#include <cstdint>
#include <memory>

struct RecordingValues {
    // The sound: 16-bit mono samples; null when there is no recording. It points
    // into the capture buffer after a recording, or at memory after a load or edit.
    std::uint8_t* RecordedData = nullptr;
    std::uint32_t RecordedBytes = 0;
    double RecordedSeconds = 0.0;
    std::uint32_t RecordStartTick = 0;
    // Private copy for the middle edits.
    std::unique_ptr<std::uint8_t[]> RecordingCopy;
    std::int32_t RecordingCopyBytes = 0;
    // What the recorded view shows when ShowFromMemory is set.
    std::uint8_t* ShowData = nullptr;
    bool ShowFromMemory = false;
    // Sample indices of the two marks; 0 = not drawn.
    std::int32_t MarkBegin = 0;
    std::int32_t MarkEnd = 0;
};
