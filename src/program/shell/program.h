// One running oscilloscope: every program-wide value, grouped by the part of the
// program that owns it, and the services it takes from its surroundings. Each
// window, and each test, has its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/analyser/analyser_values.h"
#include "program/analyser/spectrogram_values.h"
#include "program/sound/audio_devices.h"
#include "drawing/drawing_state.h"
#include "program/fourier/fourier_view.h"
#include "program/files/sound_file_values.h"
#include "program/fourier/key_commands.h"
#include "program/measure/cursor_values.h"
#include "program/measure/measure_values.h"
#include "program/playback/playback.h"
#include "program/recording/recording_values.h"
#include "program/scope/acquisition.h"
#include "program/scope/channel_values.h"
#include "program/scope/input_calibration.h"
#include "program/scope/input_loss.h"
#include "program/scope/lost_sound.h"
#include "program/scope/time_base.h"
#include "program/scope/trace.h"
#include "program/shell/form_controls.h"
#include "program/shell/kept_settings.h"
#include "program/shell/operating_mode.h"
#include "samples/sample_memory.h"
#include "support/about_box.h"
#include "support/services.h"
#include "support/url_opener.h"

// Start-up, command line and shutdown.
struct StartUpValues {
    double MaxRecordSeconds = 0.0;
    std::int32_t RecordBufferBytes = 0;
    SampleMemory ScopeBuffer;
    SampleMemory WorkBuffer;
    bool StartFailed = false;
    std::string DataDirectory;
    // Where the open and the save dialog were last confirmed (kept in the settings);
    // they start there unless the command line named a folder (DataDirectory).
    std::string LastOpenFolder;
    std::string LastSaveFolder;
    std::int32_t StayOnTop = 0;
    // The window's resize handler runs only while this is set.
    bool ResizeHandlerAttached = true;
    // Set when the program has asked to end (the message loop then stops).
    bool TerminateRequested = false;
};

// Operating mode and control panel.
struct PanelValues {
    OperatingMode Mode = OperatingMode::Idle;
    bool AutoStart = true;
    std::int32_t TraceWidth = 0;
    std::int32_t TraceHeight = 0;
    double FrequencyScale = 100.0;
};

struct ProgramServices {
    Clock& Ticks;
    Dialogs& Messages;
    SoundSystem& Sound;
    // The About box, and its settings (product title, hosts of the link and of the
    // help page).
    AboutBox& About;
    AboutSettings& AboutSetup;
    // Opens the help page.
    UrlOpener& Opener;
};

struct Program : StartUpValues,
                 PanelValues,
                 TimeBaseValues,
                 AcquisitionValues,
                 InputLossValues,
                 LostSoundValues,
                 TraceValues,
                 RecordingValues,
                 PlaybackValues,
                 FourierValues,
                 SmoothingValues,
                 MeasureValues,
                 CursorValues,
                 SettingsValues,
                 SoundFileValues,
                 AnalyserValues,
                 CalibrationValues,
                 SpectrogramValues,
                 ChannelValues {
    explicit Program(ProgramServices services) : Services(services) {}

    ProgramServices Services;
    std::vector<std::string> CommandLine;
    FormControls Form;
    AudioDevices Audio;
    DrawingState Drawing;
};
