// Samples as CSV for other programs: a header line, then one line per sample with
// its time in seconds and its value in volts, written with a point as the decimal
// separator whatever the locale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>

struct SamplesCsvScale {
    double FirstSeconds = 0.0;  // the time of the first sample
    double SampleRate = 1.0;    // samples per second
    double VoltsPerUnit = 0.0;  // volts of one sample unit
};

// "time_s,volts", then "0.000045351,0.001525879" and so on: nine decimals, enough
// to give each sample back exactly at every rate and volt scale of the scope.
void WriteSamplesCsv(std::ostream& out, std::span<const std::int16_t> samples,
                     const SamplesCsvScale& scale);

// Writes the file whole; false when it could not be, and then no file is left
// under the name (one that was there before is replaced only by a whole file).
bool WriteSamplesCsvFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                         const SamplesCsvScale& scale);
