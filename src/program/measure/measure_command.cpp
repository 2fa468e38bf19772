#include "program/measure/measure_command.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "measure/readout_text.h"
#include "program/measure/file_measurement.h"
#include "program/measure/page_fetcher.h"
#include "program/scope/volt_scale.h"
#include "samples/placed_thread.h"

namespace {

// The Y-scope item of the 0.1 v scale.
constexpr int TenthOfAVoltScale = 0;

// Full scale: the whole range of a 16-bit sample for a swing, half of it for a level.
constexpr double FullRange = 65536.0;
constexpr double FullLevel = 32768.0;

using Field = std::pair<const char*, std::optional<std::string>>;
constexpr std::size_t FieldCount = 20;
using Fields = std::array<Field, FieldCount>;

std::optional<std::string> Decimal(const std::optional<double>& value, int decimals) {
    if (!value) return std::nullopt;
    return DecimalText(*value, decimals);
}

// Decibels of `value` against `reference`; none for a level of nothing.
std::optional<std::string> Decibels(double value, double reference) {
    const double size = std::fabs(value);
    if (!(size > 0.0)) return std::nullopt;
    return DecimalText(20.0 * std::log10(size / reference), 2);
}

Fields FieldsOf(const std::string& file, const FileMeasurement& m) {
    const double volts = NominalVoltsPerSampleUnit(TenthOfAVoltScale);
    const std::optional<SignalLevels>& levels = m.Levels;
    const auto inVolts = [&](double units) {
        return levels ? std::optional(DecimalText(units * volts, 7)) : std::nullopt;
    };
    const auto figure = [&](double SineDistortion::*member) {
        return m.Distortion ? std::optional(m.Distortion.value().*member) : std::nullopt;
    };
    // Harmonics no stronger than the noise under them leave no THD to give.
    const auto thd = [&](double SineDistortion::*member) {
        return m.Distortion && m.Distortion->ThdPercent > 0.0 ? figure(member) : std::nullopt;
    };
    return Fields{{
        {"file", file},
        {"rate_hz", std::to_string(m.Rate)},
        {"seconds", DecimalText(m.Seconds, 6)},
        {"frequency_hz", Decimal(m.Hertz, 4)},
        {"period_s", Decimal(m.Hertz ? std::optional(1.0 / *m.Hertz) : std::nullopt, 9)},
        {"peak_to_peak_dbfs", levels ? Decibels(levels->PeakToPeak(), FullRange) : std::nullopt},
        {"rms_dbfs", levels ? Decibels(levels->Rms, FullLevel) : std::nullopt},
        {"mean_dbfs", levels ? Decibels(levels->Mean, FullLevel) : std::nullopt},
        {"peak_to_peak_v", inVolts(levels ? levels->PeakToPeak() : 0.0)},
        {"rms_v", inVolts(levels ? levels->Rms : 0.0)},
        {"mean_v", inVolts(levels ? levels->Mean : 0.0)},
        {"fundamental_hz", Decimal(figure(&SineDistortion::FundamentalHertz), 4)},
        {"fundamental_dbfs", Decimal(figure(&SineDistortion::FundamentalDbfs), 2)},
        {"thd_percent", Decimal(thd(&SineDistortion::ThdPercent), 5)},
        {"thd_db", Decimal(thd(&SineDistortion::ThdDb), 2)},
        {"thd_n_percent", Decimal(figure(&SineDistortion::ThdNoisePercent), 5)},
        {"thd_n_db", Decimal(figure(&SineDistortion::ThdNoiseDb), 2)},
        {"snr_db", Decimal(figure(&SineDistortion::SnrDb), 2)},
        {"sinad_db", Decimal(figure(&SineDistortion::SinadDb), 2)},
        {"noise_floor_db_per_bin", Decimal(figure(&SineDistortion::NoiseFloorDbPerBin), 2)},
    }};
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

void WriteCsvHeader(std::ostream& out) {
    const Fields names = FieldsOf({}, {});
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? "," : "") << names[i].first;
    out << '\n';
}

void WriteCsvLine(std::ostream& out, const Fields& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i ? "," : "") << CsvField(fields[i].second.value_or(""));
    }
    out << '\n';
}

void WriteJsonObject(std::ostream& out, const Fields& fields) {
    out << "  {";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& [name, value] = fields[i];
        out << (i ? ", " : "") << '"' << name << "\": ";
        if (!value) {
            out << "null";
        } else if (i == 0) {
            out << JsonString(*value);
        } else {
            out << *value;
        }
    }
    out << '}';
}

// Each file's measurement takes and gives back the same few megabytes (its blocks,
// their spectra). Kept by malloc rather than handed back to the system, they are
// not brought in page by page again for every file (a tenth of the time of ten
// short files). Memory the measurement never asks for is not taken.
void KeepFreedMemoryForTheNextFile() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

// A file no longer than this is measured on a thread of its own beside the one
// before it. A short file's measurement ends on one processor (the last spectra,
// the figures, letting the file go) and begins with the pass on one; two at once
// keep both processors busy. A longer file already keeps them busy, and two long
// files read at once would hold twice the pages and make the disk seek between
// them.
constexpr std::uintmax_t ShortFileBytes = HeldBytes;

// A measurement under way on a thread of its own.
struct StartedMeasurement {
    std::future<FileMeasurementResult> Result;
    PlacedThread Thread;
};

// The measurement of `file` started on a thread of its own when the file is short,
// or none (an invalid Result): the file is then measured when its turn comes.
StartedMeasurement StartMeasuring(const std::string& file) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error || bytes > ShortFileBytes) return {};
    try {
        auto task = std::make_shared<std::packaged_task<FileMeasurementResult()>>(
            [file] { return MeasureWavFile(file); });
        StartedMeasurement started{task->get_future(), PlacedThread([task] { (*task)(); })};
        return started;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

int RunMeasureCommand(const std::vector<std::string>& files, bool json, std::ostream& out,
                      std::ostream& err) {
    if (files.empty()) {
        err << "oscilloscope: --measure needs at least one WAV file\n";
        return 2;
    }
    KeepFreedMemoryForTheNextFile();
    // FFTW's first plan is made while the first file is opened and read.
    const PlacedThread prepared = PrepareSpectraFor(files.front());
    int exitCode = 0;
    bool first = true;
    if (json) {
        out << '[';
    } else {
        WriteCsvHeader(out);
    }
    // The measurement of files[i] when it was started beside the one before.
    StartedMeasurement started;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        StartedMeasurement current = std::move(started);
        // The next file is measured beside this one when it is short; the disk
        // reads the one after while these are measured.
        if (i + 1 < files.size()) {
            if (i + 2 < files.size()) ReadAheadForMeasurement(files[i + 2]);
            started = StartMeasuring(files[i + 1]);
            if (!started.Result.valid()) ReadAheadForMeasurement(files[i + 1]);
        }
        const FileMeasurementResult result =
            current.Result.valid() ? current.Result.get() : MeasureWavFile(file);
        if (!result.Measurement) {
            err << "oscilloscope: " << file << ": cannot measure: " << result.Failure << '\n';
            exitCode = 1;
            continue;
        }
        const Fields fields = FieldsOf(file, *result.Measurement);
        if (json) {
            out << (first ? "\n" : ",\n");
            WriteJsonObject(out, fields);
        } else {
            WriteCsvLine(out, fields);
        }
        out.flush();
        first = false;
    }
    if (json) out << (first ? "]\n" : "\n]\n");
    return exitCode;
}
