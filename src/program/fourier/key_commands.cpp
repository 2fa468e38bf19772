/*
 * Turns typed letters into Fourier overlays or a smoothed playback, chosen by the program's Mode.
 * SmoothAndPlayRecording filters the recording into WorkBuffer with the same engine the overlays
 * use, so the recording itself is left as it was.
 */
#include "program/fourier/key_commands.h"

#include <algorithm>

#include "program/fourier/fourier_view.h"
#include "program/playback/playback.h"
#include "program/shell/program.h"

namespace {

// Shows the busy cursor for as long as it lives.
class BusyCursor {
  public:
    // The cursor callback may be unset, so both ends test it before the call.
    explicit BusyCursor(FormControls& form) : form_(form) {
        if (form_.ShowBusyCursor) form_.ShowBusyCursor(true);
    }
    ~BusyCursor() {
        if (form_.ShowBusyCursor) form_.ShowBusyCursor(false);
    }
    // A copy would switch the busy cursor off when it died, while the first object still needed
    // it.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    FormControls& form_;
};

// These modes do not overlap those of FourierViewApplies, so A has one meaning at a time.
bool SmoothingApplies(const Program& program) {
    return (program.Mode == OperatingMode::Idle ||
            program.Mode == OperatingMode::IdleWithRecording) &&
           static_cast<bool>(program.RecordedData);
}

}  // namespace

bool SmoothAndPlayRecording(Program& program) {
    const std::uint32_t blockAlign = program.Audio.PlaybackFormat.nBlockAlign;
    if (!program.RecordedData || blockAlign == 0) return false;
    // Whole samples of the recording, as far as its block holds them.
    const std::size_t held = program.RecordedData.Samples().size();
    // The division drops an incomplete last sample: 2001 bytes at a block align of 2 give 1000
    // samples.
    const std::size_t count = std::min<std::size_t>(program.RecordedBytes / blockAlign, held);
    if (count == 0) return false;
    const std::size_t bytes = count * 2;

    // Lives until the function returns, so the early returns below restore the cursor too.
    const BusyCursor busy(program.Form);
    if (program.WorkBuffer.ByteSize() < bytes) {
        SampleMemory room = program.AllocateSmoothRoom(bytes);
        // Checked before the move, so a failed allocation leaves the old WorkBuffer in place.
        if (room.ByteSize() < bytes) return false;
        program.WorkBuffer = std::move(room);
    }
    CscEngine* engine = FourierEngine(program);
    if (engine == nullptr) return false;
    engine->SmoothSamples(program.RecordedData.Samples().data(), program.WorkBuffer.Samples(),
                          static_cast<int>(count));

    // PlaySamples starts the buffer only in Mode 3; the mode goes back at once, so the
    // timer neither shows progress nor waits for the end of this playback.
    const OperatingMode idle = program.Mode;
    program.Mode = OperatingMode::Playing;
    // WorkBuffer may be larger than this recording, so the length passed is that of the copy, not
    // of the buffer.
    PlaySamples(program, {program.WorkBuffer.Bytes(), bytes});
    program.Mode = idle;
    return true;
}

void FormKeyPress(Program& program, char key) {
    // Folds a to z only: 's' is 18 past 'a' and becomes 'S'; other characters pass unchanged.
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    if (key == 'A') {
        if (SmoothingApplies(program)) {
            SmoothAndPlayRecording(program);
        } else if (FourierViewApplies(program)) {
            ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::FourierCurve));
        }
        return;
    }
    if (!FourierViewApplies(program)) return;
    switch (key) {
        case 'S':
            ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::SineSpectrum));
            break;
        case 'D':
            ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::CosineSpectrum));
            break;
        case 'F':
            ToggleFourierView(program, static_cast<std::int32_t>(FourierKind::AmplitudeSpectrum));
            break;
        default:
            break;
    }
}
