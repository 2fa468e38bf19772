// The letter commands of the keyboard, seen by the window before the focused control:
// A, S, D and F (either case) toggle the Fourier views over the screen, and A also
// smooths the recording and plays the smoothed copy when the program is idle.
#pragma once

#include <cstddef>
#include <functional>

#include "samples/sample_memory.h"

struct Program;

struct SmoothingValues {
    // Gives the smoothed copy room when a recording is longer than WorkBuffer; an
    // empty block when the memory cannot be had.
    std::function<SampleMemory(std::size_t bytes)> AllocateSmoothRoom = [](std::size_t bytes) {
        SampleMemory room;
        room.Allocate(bytes);
        return room;
    };
};

// The typed character `key`: A in Mode 0 or 7 with a recording smooths and plays it;
// A, S, D, F in Mode 1, 4 or 8 toggle the views of kinds 0, 1, 2, 3. Anything else is
// ignored. The key is not consumed: it still reaches the focused control.
void FormKeyPress(Program& program, char key);

// Replaces each block of 1000 samples of the recording, in WorkBuffer, by its mean and
// first 318 harmonics and plays that copy in Mode 3, then puts Mode back as it was
// while the sound plays. WorkBuffer grows when the recording is longer. Nothing
// happens (false) without a recording, for an empty one, or when the room for the
// copy or the engine cannot be had.
bool SmoothAndPlayRecording(Program& program);
