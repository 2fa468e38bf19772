#include "program/files/samples_csv.h"

#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "measure/readout_text.h"

void WriteSamplesCsv(std::ostream& out, std::span<const std::int16_t> samples,
                     const SamplesCsvScale& scale) {
    out << "time_s,volts\n";
    std::string line;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double seconds = scale.FirstSeconds + static_cast<double>(i) / scale.SampleRate;
        line = DecimalText(seconds, 9);
        line += ',';
        line += DecimalText(samples[i] * scale.VoltsPerUnit, 9);
        line += '\n';
        out << line;
    }
}

bool WriteSamplesCsvFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                         const SamplesCsvScale& scale) {
    // Written beside the target and renamed over it once whole, so that a failed
    // write leaves neither half a file nor a lost earlier one.
    std::filesystem::path partial = path;
    partial += ".partial";
    std::error_code error;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        WriteSamplesCsv(out, samples, scale);
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}
