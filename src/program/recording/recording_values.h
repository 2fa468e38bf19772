// The current recording and its working copy, shared by recording, playback, the
// recorded view, smoothing and the WAV files.
//
// The recording, the working copy and what the recorded view shows are shared
// sample blocks: they may all be one block (after a record stop or a middle edit)
// or several (after a load). Replacing or resetting a handle lets go of its block,
// which is freed when its last holder lets go, so no block is freed twice or while
// something still reads it.
#pragma once

#include <cstdint>

#include "samples/sample_block.h"

struct RecordingValues {
    // The sound: 16-bit mono samples; the null block when there is no recording.
    // After a record stop it is the working copy's block; after a load or an edit
    // it is whatever block the loader or the edit gives it.
    SampleBlock RecordedData;
    std::uint32_t RecordedBytes = 0;
    double RecordedSeconds = 0.0;
    // Made or edited since it was last saved or loaded, and not yet given up by the
    // user: such a recording is asked about before anything throws it away.
    bool RecordingUnsaved = false;
    std::uint32_t RecordStartTick = 0;
    // Private copy for the middle edits; null when there is none.
    SampleBlock RecordingCopy;
    std::int32_t RecordingCopyBytes = 0;
    // What the recorded view shows when ShowFromMemory is set.
    SampleBlock ShowData;
    bool ShowFromMemory = false;
    // Counts the edits made in place in the shown samples, so what is computed from
    // them can tell that they changed.
    std::uint64_t ShowDataEdits = 0;
    // Sample indices of the two marks; 0 = not drawn.
    std::int32_t MarkBegin = 0;
    std::int32_t MarkEnd = 0;
};
