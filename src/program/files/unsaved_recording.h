// A recording that was made or edited and never saved is kept until the user
// agrees to let it go: starting the scope, a new recording, a load and closing the
// window ask first, and may save it on the way.
#pragma once

#include <string>

struct Program;

// "Discard the unsaved recording of 12.34 seconds?"
std::string DiscardQuestion(const Program& program);

// True when the caller may go on and throw the recording away: there is no unsaved
// recording, or the user discarded it, or saved it (through the save dialog, as
// SaveBtn does). False when the user cancelled, or cancelled the save dialog, or
// the save failed; the recording then stays as it was.
bool MayDiscardRecording(Program& program);
