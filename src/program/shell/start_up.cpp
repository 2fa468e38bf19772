/*
 * Builds the main window's state in dependency order and takes the sound side down again. Settings
 * come first, the command line overrides them, and the devices are opened with the outcome.
 * Drawing objects and sample buffers follow only if an input was found.
 */
#include "program/shell/start_up.h"

#include <cmath>

#include "program/playback/playback.h"
#include "program/scope/input_calibration.h"
#include "program/scope/time_base.h"
#include "program/shell/command_line.h"
#include "program/shell/kept_settings.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"

void FormCreate(Program& program) {
    program.MaxRecordSeconds = 600.0;
    LoadSettings(program);
    LoadCalibrations(program);
    bool captureTextGiven = false;
    ReadCommandLine(program.CommandLine, program.SampleRate, program.DataDirectory,
                    program.StayOnTop, program.Audio.CaptureDescriptionText, &captureTextGiven);
    // Option D wins over the remembered input, in any letter case.
    if (captureTextGiven) {
        program.Audio.ChosenCaptureName.clear();
        program.Audio.ChosenCaptureDescription.clear();
        program.Audio.CaptureTextIgnoresCase = true;
    }
    BuildSampleRateTable(program);
    // Set before the output opens, because OpenOutputDevice may lower it to suit the device.
    program.Audio.BufferCount = 2;
    OpenOutputDevice(program.Audio, program.Services.Sound, &program.Form,
                     program.Audio.LastResult);
    OpenCaptureDevice(program.Audio, program.Services.Sound, program.Services.Messages,
                      program.StartFailed, program.Audio.LastResult);
    // Leaves before RememberKeptSettings, so a failed start has no remembered values to compare
    // and write.
    if (program.StartFailed) {
        program.ResizeHandlerAttached = false;
        program.TerminateRequested = true;
        return;
    }
    program.Drawing.DrawCanvas = program.Form.PaintBox1.Canvas;
    program.Drawing.ClipRect.Init(0, 0, 0, 0);
    program.Drawing.ScratchRect.Init(0, 0, 0, 0);
    program.Drawing.InitDrawing();
    program.GridBitmap.AssignFrom(*program.Drawing.DrawBitmap);
    // 600 seconds at 100000 bytes each make 60000000 bytes, allocated once for each of the two
    // buffers.
    program.RecordBufferBytes =
        static_cast<std::int32_t>(std::lrint(program.MaxRecordSeconds * 100000));
    program.ScopeBuffer.Allocate(static_cast<std::size_t>(program.RecordBufferBytes));
    program.WorkBuffer.Allocate(static_cast<std::size_t>(program.RecordBufferBytes));
    ApplyStayOnTop(program);
    RefreshCalibrationMark(program);
    // Comes last, so that the values now in force count as already kept.
    RememberKeptSettings(program);
}

void ShutDown(Program& program) {
    CloseMiddleOutput(program);
    ReleaseSoundObjects(program.Audio);
}
