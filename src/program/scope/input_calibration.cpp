/*
 * Keeps the volts per full-scale sample of each input device and turns them into the scale of volt
 * figures and traces. LoadCalibrations fills the map in Program from the settings, and the set and
 * forget functions change both together. Readers go through ActiveCalibration, which picks the
 * entry of the device in use, and fall back to the nominal scale without one. The stored name list
 * is what loading walks, so it is rewritten from the map after each change.
 */
#include "program/scope/input_calibration.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "program/scope/volt_scale.h"
#include "program/shell/program.h"

namespace {

constexpr const char* DeviceListKey = "calibration/devices";

// Keeps a device name within one key part: letters, digits, '.', '_' and '-' stay,
// every other byte becomes %XX.
std::string KeyPart(const std::string& name) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string part;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // '%' is not plain and gets escaped too, so two different names never share a key part.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' ||
                           byte == '-';
        if (plain) {
            part += c;
        } else {
            part += '%';
            // High half first: '/' is 0x2F and becomes "%2F", so a name cannot add a level to the
            // key. The unsigned byte keeps both indexes within 0 to 15.
            part += Hex[byte >> 4];
            part += Hex[byte & 15];
        }
    }
    return part;
}

std::string VoltsKey(const std::string& device) {
    return "calibration/device/" + KeyPart(device) + "/voltsPerFullScale";
}

std::string DescriptionKey(const std::string& device) {
    return "calibration/device/" + KeyPart(device) + "/description";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

void StoreDeviceList(Program& program) {
    std::string list;
    for (const auto& [name, calibration] : program.Calibrations) list += name + "\n";
    // With no calibration left the key itself goes, and LoadCalibrations then returns early.
    if (list.empty()) {
        program.Settings->Remove(DeviceListKey);
    } else {
        program.Settings->SetString(DeviceListKey, list);
    }
}

}  // namespace

// The pointer leads into the Calibrations map: do not hold it across LoadCalibrations or the
// forgetting of that device.
const DeviceCalibration* ActiveCalibration(const Program& program) {
    const std::string& device = program.Audio.CaptureDeviceModule;
    if (device.empty()) return nullptr;
    const auto found = program.Calibrations.find(device);
    return found == program.Calibrations.end() ? nullptr : &found->second;
}

double ShownVoltsPerSampleUnit(const Program& program) {
    if (const DeviceCalibration* calibration = ActiveCalibration(program)) {
        return calibration->VoltsPerFullScale / FullScaleUnits;
    }
    return NominalVoltsPerSampleUnit(program.Form.RadioGroup1.ItemIndex());
}

double TraceGainFor(const Program& program, std::int32_t rows) {
    const double labels = VoltsPerSampleUnit(rows, program.Form.RadioGroup1.ItemIndex());
    // Guards the division below.
    if (labels <= 0.0) return 1.0;
    // If a sample unit stands for 0.002 V and the labels count 0.001 V for it, the gain is 2 and
    // the trace is drawn twice as tall.
    return ShownVoltsPerSampleUnit(program) / labels;
}

double TraceGain(const Program& program) {
    return TraceGainFor(program, program.TraceHeight);
}

void LoadCalibrations(Program& program) {
    // Cleared before the list is read, so a missing list leaves no calibrations.
    program.Calibrations.clear();
    const std::optional<std::string> list = program.Settings->GetString(DeviceListKey);
    if (!list) return;
    for (const std::string& device : Lines(*list)) {
        // An entry without a usable value is skipped alone; the devices after it still load.
        const std::optional<double> volts = program.Settings->GetDouble(
            VoltsKey(device), SmallestVoltsPerFullScale, LargestVoltsPerFullScale);
        if (!volts) {
            std::cerr << "oscilloscope: the calibration of the input \"" << device
                      << "\" cannot be used; that input is not calibrated\n"
                      << std::flush;
            continue;
        }
        // Without a stored description the stable name stands in for it.
        program.Calibrations[device] = DeviceCalibration{
            *volts, program.Settings->GetString(DescriptionKey(device)).value_or(device)};
    }
}

void SetDeviceCalibration(Program& program, const std::string& device,
                          const DeviceCalibration& calibration) {
    // The map changes first because StoreDeviceList writes the names it finds there.
    program.Calibrations[device] = calibration;
    program.Settings->SetDouble(VoltsKey(device), calibration.VoltsPerFullScale);
    program.Settings->SetString(DescriptionKey(device), calibration.Description);
    StoreDeviceList(program);
}

void ForgetDeviceCalibration(Program& program, const std::string& device) {
    // An unknown device leaves the settings untouched.
    if (program.Calibrations.erase(device) == 0) return;
    program.Settings->Remove(VoltsKey(device));
    program.Settings->Remove(DescriptionKey(device));
    StoreDeviceList(program);
}

void RefreshCalibrationMark(Program& program) {
    // Measuring outranks calibrated. Setting or forgetting a calibration does not call this, so
    // the caption changes only when a caller asks.
    const char* caption = program.CalibrationMeasuring            ? YScopeMeasuringCaption
                          : ActiveCalibration(program) != nullptr ? YScopeCalibratedCaption
                                                                  : YScopeCaption;
    program.Form.RadioGroup1.SetCaption(caption);
}
