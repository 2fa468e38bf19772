/*
 * Decides whether the current recording may be replaced, and puts a question to the user only when
 * there is unsaved sound to lose. A caller must stop on false.
 */
#include "program/files/unsaved_recording.h"

#include <algorithm>

#include "program/files/file_dialogs.h"
#include "program/files/wav_save.h"
#include "program/recording/status_text.h"
#include "program/shell/program.h"

std::string DiscardQuestion(const Program& program) {
    // Two bytes a sample, widened to 64 bits before multiplying so that a high rate cannot wrap:
    // 36000 Hz gives 72000.
    const std::uint64_t bytesPerSecond = std::uint64_t{RecordingRate(program)} * 2;
    return "Discard the unsaved recording of " +
           StatusSeconds(program.RecordedBytes, bytesPerSecond) + " seconds?";
}

bool MayDiscardRecording(Program& program) {
    if (!program.RecordingUnsaved || !program.RecordedData || program.RecordedBytes == 0) {
        return true;
    }
    switch (program.Services.Messages.AskSaveDiscardCancel(DiscardQuestion(program))) {
        case UnsavedAnswer::Discard:
            program.RecordingUnsaved = false;
            return true;
        case UnsavedAnswer::Save: {
            // The && keeps a cancelled name dialog from reaching the write.
            std::string name;
            // A successful save marks the recording saved.
            return AskSaveFileName(program, name) && WriteRecordingWav(program, name);
        }
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}
