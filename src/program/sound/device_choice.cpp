/*
 * Builds the lines of the two device menus and carries out a pick from them. Both menus go through
 * Choices, which merges a fresh listing with the remembered device. A pick is first looked up in
 * such a listing, so an unknown name changes nothing; it is then written to AudioDevices and the
 * settings, and after that the old sound objects are released and new ones opened. That order
 * matters, since the opening functions read the stored choice.
 */
#include "program/sound/device_choice.h"

#include <optional>

#include "program/playback/playback.h"
#include "program/scope/input_calibration.h"
#include "program/scope/input_loss.h"
#include "program/shell/kept_settings.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

namespace {

std::vector<DeviceChoice> Choices(const std::vector<SoundDeviceEntry>& listed,
                                  const std::string& inUse, const std::string& chosen,
                                  const std::string& chosenDescription) {
    std::vector<DeviceChoice> choices;
    bool chosenListed = false;
    for (const SoundDeviceEntry& entry : listed) {
        choices.push_back(DeviceChoice{entry.Name, entry.Description, entry.Name == inUse, true});
        // A device the server has renamed still counts as listed through its description, as the
        // opening rules accept it too. An empty remembered description is left out of the test, or
        // it would match an entry that has none.
        chosenListed = chosenListed || entry.Name == chosen ||
                       (!chosenDescription.empty() && entry.Description == chosenDescription);
    }
    // Example: with "mic2" remembered and only "mic1" listed, the result is mic1 and then mic2 as
    // not present. An empty choice adds no line.
    if (!chosen.empty() && !chosenListed) {
        choices.push_back(DeviceChoice{chosen, chosenDescription, false, false});
    }
    return choices;
}

// Returns a copy of the entry, because the callers pass a temporary listing that is gone after the
// call.
std::optional<SoundDeviceEntry> Find(const std::vector<SoundDeviceEntry>& listed,
                                     const std::string& name) {
    for (const SoundDeviceEntry& entry : listed) {
        if (entry.Name == name) return entry;
    }
    return std::nullopt;
}

}  // namespace

std::vector<DeviceChoice> InputChoices(Program& program) {
    const AudioDevices& audio = program.Audio;
    // The module name can outlast the device, as ChooseInput releases the device without clearing
    // it, so the name counts only while a device is open.
    const std::string inUse = audio.CaptureDevice ? audio.CaptureDeviceModule : "";
    return Choices(ListCaptureDevices(program.Services.Sound), inUse, audio.ChosenCaptureName,
                   audio.ChosenCaptureDescription);
}

std::vector<DeviceChoice> OutputChoices(Program& program) {
    const AudioDevices& audio = program.Audio;
    // The default output has no stable name; the one its description names is shown.
    std::string inUse = audio.OutputDeviceModule;
    const std::vector<SoundDeviceEntry> listed = ListOutputDevices(program.Services.Sound);
    // Descriptions can repeat, so the first match is taken; with no match no line is marked as in
    // use.
    if (inUse.empty() && audio.SoundDevice) {
        for (const SoundDeviceEntry& entry : listed) {
            if (entry.Description == audio.OutputDeviceName) {
                inUse = entry.Name;
                break;
            }
        }
    }
    return Choices(listed, inUse, audio.ChosenOutputName, audio.ChosenOutputDescription);
}

bool CanChooseInput(const Program& program) {
    return program.Mode != OperatingMode::Recording;
}

bool ChooseInput(Program& program, const std::string& name) {
    AudioDevices& audio = program.Audio;
    SoundSystem& sound = program.Services.Sound;
    if (!CanChooseInput(program)) return false;
    const std::optional<SoundDeviceEntry> entry = Find(ListCaptureDevices(sound), name);
    if (!entry) return false;
    audio.ChosenCaptureName = entry->Name;
    audio.ChosenCaptureDescription = entry->Description;
    StoreChangedSettings(program);
    // The same device, open and not lost, keeps running and only the choice is stored. A lost
    // input is opened again even under the same name.
    if (audio.CaptureDevice && audio.CaptureDeviceModule == name && !program.InputLost) {
        return true;
    }
    // The old input goes; the new one is opened as a lost input is reopened, and
    // if it fails the scope waits for it in the same way.
    if (audio.CaptureBuffer) audio.CaptureBuffer->Stop();
    // The ring is released before the device it belongs to, the order ReleaseSoundObjects keeps as
    // well.
    audio.CaptureBuffer.reset();
    audio.CaptureDevice.reset();
    program.LostInputName = entry->Description;
    if (program.Mode == OperatingMode::ScopeRunning) {
        if (!ReopenInput(program)) {
            program.InputRetryTick = program.Services.Ticks.GetTickCount() + InputRetryMilliseconds;
        }
        RefreshCalibrationMark(program);
        return true;
    }
    // No running scope waits for the input here, so the lost name set above is dropped. The device
    // is opened without a ring, and the result is true even if the opening fails, because the
    // choice itself was taken.
    program.LostInputName.clear();
    if (ChooseCaptureDevice(audio, sound)) OpenChosenCaptureDevice(audio, sound);
    RefreshCalibrationMark(program);
    UpdateControlPanel(program);
    return true;
}

bool ChooseOutput(Program& program, const std::string& name) {
    AudioDevices& audio = program.Audio;
    const std::optional<SoundDeviceEntry> entry =
        Find(ListOutputDevices(program.Services.Sound), name);
    if (!entry) return false;
    audio.ChosenOutputName = entry->Name;
    audio.ChosenOutputDescription = entry->Description;
    StoreChangedSettings(program);
    // What plays on the old output stops there, as the Play button stops it.
    if (program.Mode == OperatingMode::Playing) PlaySoundBtnClick(program);
    CloseMiddleOutput(program);
    // Every buffer reference goes before the device, the primary buffer last among them, as at
    // shutdown.
    for (sbtype& buffered : audio.BufferList) buffered.buffer.reset();
    audio.PlayBuffer.reset();
    audio.PrimaryBuffer.reset();
    audio.SoundDevice.reset();
    OpenOutputDevice(audio, program.Services.Sound, &program.Form, audio.LastResult);
    // The new primary buffer has not been given the playback format yet. A rate of 0 means that no
    // format was ever set up, and then SetUpPlaybackFormat does this later.
    if (audio.PrimaryBuffer && audio.PlaybackFormat.nSamplesPerSec != 0) {
        audio.LastResult = audio.PrimaryBuffer->SetFormat(&audio.PlaybackFormat);
    }
    UpdateControlPanel(program);
    return true;
}
