/*
 * Copies 16-bit samples together with the scale that turns them into times and volts, then passes
 * both to the CSV writer. The marked span is tried first; without one, the copy comes from the
 * scope buffer. The click handler branches on the view before it gathers anything, and a cancelled
 * dialog drops the copy unwritten.
 */
#include "program/files/samples_export.h"

#include <algorithm>
#include <string>

#include "program/analyser/spectrum_export.h"
#include "program/files/file_dialogs.h"
#include "program/files/wav_save.h"
#include "program/scope/input_calibration.h"
#include "program/shell/program.h"
#include "samples/middle_span.h"

namespace {

// A begin mark of 0 counts as unset, and equal or reversed marks select nothing.
bool MarkedSpanShown(const Program& program) {
    return program.Mode == OperatingMode::ShowingRecording && program.MarkBegin > 0 &&
           program.MarkEnd > program.MarkBegin;
}

}  // namespace

SamplesToExport SamplesForExport(const Program& program) {
    SamplesToExport result;
    result.Scale.VoltsPerUnit = ShownVoltsPerSampleUnit(program);
    const bool recorded = program.Mode == OperatingMode::ShowingRecording;
    const double rate =
        recorded ? static_cast<double>(RecordingRate(program)) : std::max(program.SampleRate, 1);
    // The rate is a divisor below, so a recording without a positive rate is timed at 1 sample per
    // second.
    result.Scale.SampleRate = rate > 0 ? rate : 1.0;

    if (MarkedSpanShown(program)) {
        // The span may not reach past the shorter of the recording and its working copy; a
        // negative copy size counts as 0.
        const std::int64_t limit = std::min<std::int64_t>(
            program.RecordedBytes, std::max<std::int64_t>(program.RecordingCopyBytes, 0));
        const auto span =
            SaveMiddleSpan(program.RecordingCopy, program.MarkBegin, program.MarkEnd, limit);
        if (span) {
            const auto* first = reinterpret_cast<const std::int16_t*>(span->data());
            result.Samples.assign(first, first + span->size() / SampleBlock::SampleBytes);
            result.Scale.FirstSeconds = program.MarkBegin / result.Scale.SampleRate;
            return result;
        }
    }
    // A negative count becomes 0, and the buffer's own size caps it so the copy stays inside.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(program.SampleCount, 0)),
                              program.ScopeBuffer.ByteSize() / SampleBlock::SampleBytes);
    const std::int16_t* screen = program.ScopeBuffer.Samples();
    if (screen != nullptr) result.Samples.assign(screen, screen + count);
    // ShowOffset is in bytes: at 36000 Hz, offset 72000 is sample 36000, so the page starts at 1
    // second.
    if (recorded) {
        result.Scale.FirstSeconds =
            static_cast<double>(program.ShowOffset / SampleBlock::SampleBytes) /
            result.Scale.SampleRate;
    }
    return result;
}

void ExportSamplesClick(Program& program) {
    // The analyser views export the spectrum shown instead.
    if (program.View != ViewKind::Scope) {
        ExportSpectrumClick(program);
        return;
    }
    // Taken before the dialog: the live screen moves on while it is open.
    const SamplesToExport samples = SamplesForExport(program);
    std::string name;
    if (!AskSaveFileName(program, name, "CSV file (*.csv *.CSV);;All files (*)")) return;
    if (!WriteSamplesCsvFile(name, samples.Samples, samples.Scale)) {
        program.Services.Messages.ShowMessage("error - cannot write the samples to " + name);
    }
}
