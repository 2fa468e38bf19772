// libFuzzer target for the load of other programs' sound files, through the
// program's own load function: each input is written to a file and loaded into a
// whole program (virtual sound system, scripted dialogs). Besides the sanitizers'
// findings it stops on a broken promise of the load: a refused file leaves the
// recording as it was and says so once; a loaded one is whole 16-bit samples at a
// rate of the table, shown from the start, no longer than the longest recording.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/virtual/virtual_sound_system.h"
#include "program/files/wav_load.h"
#include "program/scope/time_base.h"
#include "program/shell/form_controls.h"
#include "program/shell/program.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"
#include "support/about_box.h"
#include "support/services.h"
#include "support/url_opener.h"
#include "wav/wav_reader.h"

namespace {

std::filesystem::path Folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
}

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

std::string TempRoot() {
    const char* tmp = getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0') return tmp;
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

// One program for the whole run, as a user loads file after file into one window.
struct Desk {
    VirtualSoundSystem sound{VirtualSoundSystem::TimeMode::Stepped};
    SteppedClock clock;
    ScriptedDialogs dialogs;
    AboutSettings aboutSettings;
    ScriptedAboutBox aboutBox{aboutSettings};
    ScriptedUrlOpener opener;
    Program program{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};

    Desk() {
        sound.SetCaptureDevices({"HD Audio Microphone"});
        sound.SetOutputDevices({"HD Audio Speakers"});
        program.CommandLine = {"oscilloscope"};
        LoadFormDescription(program.Form);
        WireHandlers(program);
        FormCreate(program);
    }
};

Desk* TheDesk = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = TempRoot() + "/osc-sound-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    Folder = pattern;
    atexit(RemoveFolder);
    TheDesk = new Desk;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = Folder / "input";
    std::filesystem::remove(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) abort();
    }
    Program& program = TheDesk->program;
    // The channel taken follows the input, so every choice is exercised.
    program.FileChannel = static_cast<ChannelChoice>(size % 3);
    const SampleBlock before = program.RecordedData;
    const std::uint32_t bytesBefore = program.RecordedBytes;
    TheDesk->dialogs.Messages.clear();

    const bool loaded = LoadWavFile(program, path.string());
    if (!loaded) {
        Check(TheDesk->dialogs.Messages.size() == 1);
        Check(TheDesk->dialogs.Messages[0].starts_with(WavLoadFailedText));
        Check(program.RecordedData == before && program.RecordedBytes == bytesBefore);
        return 0;
    }
    Check(TheDesk->dialogs.Messages.empty());
    Check(program.RecordedBytes > 0 && program.RecordedBytes % 2 == 0);
    Check(program.RecordedBytes <= MaxWavDataBytes);
    Check(program.RecordedData && program.RecordedData.ByteSize() >= program.RecordedBytes);
    Check(IndexOfSampleRate(program, program.SampleRate) != 0);
    Check(program.Form.TrackBar3.Position() == IndexOfSampleRate(program, program.SampleRate));
    Check(program.Form.ScrollBar1.Position() == 0);
    // Every sample can be read.
    std::uint64_t sum = 0;
    for (const std::int16_t sample : program.RecordedData.Samples())
        sum += static_cast<std::uint16_t>(sample);
    Check(sum <= std::uint64_t{program.RecordedBytes} * 0x8000u);
    return 0;
}
