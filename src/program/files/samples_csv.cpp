/*
 * Writes samples as lines of time and voltage, to an open stream or to a file; the file form runs
 * the stream form inside WriteFileWhole.
 */
#include "program/files/samples_csv.h"

#include <ostream>
#include <string>

#include "measure/readout_text.h"
#include "support/whole_file_write.h"

void WriteSamplesCsv(std::ostream& out, std::span<const std::int16_t> samples,
                     const SamplesCsvScale& scale) {
    out << "time_s,volts\n";
    std::string line;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Worked out from the index, not by adding up steps, so rounding errors do not grow along
        // a long recording.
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
    return WriteFileWhole(path, [&](std::ostream& out) { WriteSamplesCsv(out, samples, scale); });
}
