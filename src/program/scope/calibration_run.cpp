/*
 * Derives an input device's volts per full-scale sample by measuring a known sine for one second.
 * A key press asks for the meter's reading and arms the measurement; from then on the scope's
 * capture path feeds channel 1's samples in, and the timer tick decides when it is complete or has
 * been interrupted. Success and refusal both go through the same ending, which clears the shared
 * measuring flag and sums, and only success stores a new scale.
 */
#include "program/scope/calibration_run.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "measure/meter_calibration.h"
#include "program/scope/input_calibration.h"
#include "program/shell/program.h"
#include "support/fixed_text.h"

namespace {

std::string StateText(const Program& program) {
    const DeviceCalibration* calibration = ActiveCalibration(program);
    if (calibration == nullptr) return "Not calibrated: the Y-scope's nominal scale applies.";
    return "Calibrated: one full-scale sample is " + VoltsText(calibration->VoltsPerFullScale) +
           " V.";
}

// Shared by success and refusal. The device, description and meter value stay behind until the
// next start overwrites them.
void EndMeasurement(Program& program) {
    program.CalibrationMeasuring = false;
    program.MeasuredLevels = LevelSums();
    program.MeasuredSamples = 0;
    RefreshCalibrationMark(program);
}

// The measurement ends before the message is shown, so a tick that runs while the message is up
// finds nothing left to refuse.
void Refuse(Program& program, const std::string& why) {
    EndMeasurement(program);
    program.Services.Messages.ShowMessage(why + " The calibration is unchanged.");
}

// Only arms the measurement; the samples arrive later through FeedCalibration. The device is noted
// here so that a change of input can be noticed.
void StartMeasurement(Program& program, double meterVolts, MeterReading reading) {
    const AudioDevices& audio = program.Audio;
    program.CalibrationMeasuring = true;
    program.MeasuredDevice = audio.CaptureDeviceModule;
    program.MeasuredDescription = audio.CaptureDeviceName;
    program.MeterVolts = meterVolts;
    program.MeterKind = reading;
    program.MeasuredLevels = LevelSums();
    program.MeasuredSamples = 0;
    const auto rate = static_cast<std::int64_t>(audio.CaptureFormat.nSamplesPerSec);
    // One second's worth of samples. The floor of 1 keeps the target above zero, so a measurement
    // cannot count as complete before a sample has arrived.
    program.WantedSamples = rate > 0 ? rate : std::max<std::int64_t>(program.SampleRate, 1);
    RefreshCalibrationMark(program);
}

// Turns the sums into a scale, or refuses and leaves the stored one alone. Sums that yield no
// levels are treated as silence.
void FinishMeasurement(Program& program) {
    const std::optional<SignalLevels> levels = program.MeasuredLevels.Levels();
    const MeterCalibration result =
        levels ? CalibrateToMeter(*levels, program.MeterVolts, program.MeterKind)
               : MeterCalibration{CalibrationRefusal::Silence, std::nullopt};
    switch (result.Refusal) {
        case CalibrationRefusal::Silence:
            Refuse(program,
                   "The input is silent: apply the known sine to the input and calibrate again.");
            return;
        case CalibrationRefusal::Clipping:
            Refuse(program,
                   "The input clips (samples at full scale): lower the sine's level and calibrate "
                   "again.");
            return;
        case CalibrationRefusal::None:
            break;
    }
    const double volts = result.VoltsPerFullScale.value_or(0.0);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(volts >= SmallestVoltsPerFullScale && volts <= LargestVoltsPerFullScale)) {
        Refuse(program, "The meter's value gives no usable scale for this input.");
        return;
    }
    const std::string device = program.MeasuredDevice;
    const std::string description = program.MeasuredDescription;
    // Stored before the measurement ends, so that the mark is refreshed with the new scale in
    // place.
    SetDeviceCalibration(program, device, DeviceCalibration{volts, description});
    EndMeasurement(program);
    program.ReadoutLine.Clear();  // measured again in the calibrated volts
    program.Services.Messages.ShowMessage("Calibrated " + description +
                                          ": one full-scale sample is " + VoltsText(volts) + " V.");
}

// A stopped scope, a lost input or another device would leave the second incomplete or mix two
// inputs in one result.
bool MeasurementInterrupted(const Program& program) {
    return program.Mode != OperatingMode::ScopeRunning || program.InputLost ||
           !program.Audio.CaptureBuffer ||
           program.Audio.CaptureDeviceModule != program.MeasuredDevice;
}

}  // namespace

std::string VoltsText(double volts) {
    const double magnitude = std::abs(volts);
    const int digitsBeforePoint =
        magnitude >= 1.0 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    int decimals = std::max(0, 4 - digitsBeforePoint);
    if (magnitude > 0.0 && magnitude < 1.0) {
        decimals = 3 - static_cast<int>(std::floor(std::log10(magnitude)));
    }
    // The cap of twelve decimals leaves magnitudes below 1e-9 with fewer significant digits.
    return FixedText(volts, std::min(decimals, 12));
}

void CalibrateKeyPress(Program& program) {
    const AudioDevices& audio = program.Audio;
    if (program.CalibrationMeasuring) {
        program.Services.Messages.ShowMessage(
            "The input is being measured for its calibration; wait for the result.");
        return;
    }
    if (audio.CaptureDeviceModule.empty()) {
        program.Services.Messages.ShowMessage("There is no input device to calibrate.");
        return;
    }
    const std::optional<CalibrationAnswer> answer = program.Services.Messages.AskCalibration(
        CalibrationQuestion{audio.CaptureDeviceName, StateText(program)});
    if (!answer) return;
    if (answer->Choice == CalibrationAnswer::Action::Reset) {
        ForgetDeviceCalibration(program, audio.CaptureDeviceModule);
        program.ReadoutLine.Clear();
        RefreshCalibrationMark(program);
        return;
    }
    const std::optional<double> meterVolts = ParseMeterVolts(answer->VoltsText);
    if (!meterVolts) {
        program.Services.Messages.ShowMessage(
            "\"" + answer->VoltsText +
            "\" is not a voltage: type the meter's reading as a positive number of volts, for "
            "example 0.775. The calibration is unchanged.");
        return;
    }
    // Tested after the answer, since a reset needs no running scope and the state that counts is
    // the one after the question closes.
    if (program.Mode != OperatingMode::ScopeRunning || program.InputLost || !audio.CaptureBuffer) {
        program.Services.Messages.ShowMessage(
            "Start the scope first: the calibration measures one second of the live input. The "
            "calibration is unchanged.");
        return;
    }
    StartMeasurement(program, *meterVolts,
                     answer->MeterReading == CalibrationAnswer::Reading::PeakToPeak
                         ? MeterReading::PeakToPeak
                         : MeterReading::Rms);
}

// Takes no more than is still wanted: with 44000 of 44100 samples measured, a block of 441 adds
// its first 100. Further blocks add nothing until the tick finishes the measurement.
void FeedCalibration(Program& program, const std::int16_t* samples, std::uint32_t count) {
    if (!program.CalibrationMeasuring || samples == nullptr) return;
    const std::int64_t wanted = program.WantedSamples - program.MeasuredSamples;
    const auto taken = static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, count));
    if (taken == 0) return;
    program.MeasuredLevels.Add(std::span<const std::int16_t>(samples, taken));
    program.MeasuredSamples += static_cast<std::int64_t>(taken);
}

// Runs at the end of the timer's tick, after any capture read has fed its samples. Interruption is
// tested first, so even a full second is refused if the scope has stopped or the input has changed
// by then.
void CalibrationTick(Program& program) {
    if (program.CalibrationMeasuring) {
        if (MeasurementInterrupted(program)) {
            Refuse(program,
                   "The calibration stopped before a second of input was measured: the scope "
                   "stopped or its input changed.");
            return;
        }
        if (program.MeasuredSamples >= program.WantedSamples) {
            FinishMeasurement(program);
            return;
        }
    }
    RefreshCalibrationMark(program);
}
