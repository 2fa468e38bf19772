// Measuring files from a script: sox makes tones of known frequency and level, the
// command's CSV and JSON give them back within the readout's accuracy, files that
// cannot be read are named on the error stream and the rest go on.
#include "program/measure/measure_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "measure/signal_measures.h"
#include "program/measure/file_measurement.h"
#include "wav/wav_writer.h"

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

class MeasureCommand : public testing::Test {
  protected:
    std::filesystem::path dir_;

    void SetUp() override {
        char name[] = "/tmp/osc-measure-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // A 16-bit file made by sox without dither, so the levels are the synth's own.
    std::string Sox(const std::string& name, const std::string& format, const std::string& synth) {
        const std::string path = File(name);
        const std::string command =
            "sox -D -n " + format + " -b 16 -e signed-integer " + Quoted(path) + " synth " + synth;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    struct Run {
        int exitCode;
        std::string out;
        std::string err;
    };
    static Run Measure(const std::vector<std::string>& files, bool json = false) {
        std::ostringstream out;
        std::ostringstream err;
        const int exitCode = RunMeasureCommand(files, json, out, err);
        return {exitCode, out.str(), err.str()};
    }
};

// The fields of a CSV line; a separator at the end leaves an empty last field.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// The lines of a text, each ended by a line break.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

constexpr const char* Header =
    "file,rate_hz,seconds,frequency_hz,period_s,peak_to_peak_dbfs,rms_dbfs,mean_dbfs,"
    "peak_to_peak_v,rms_v,mean_v,fundamental_hz,fundamental_dbfs,thd_percent,thd_db,"
    "thd_n_percent,thd_n_db,snr_db,sinad_db,noise_floor_db_per_bin";

struct ToneCase {
    const char* name;
    int rate;
    const char* synth;  // sox's synth arguments after the length
    double hertz;
    double peakToPeakDbfs;
    double rmsDbfs;
    double peakToPeakVolts;  // on the 0.1 v scale: full range is 0.1 v
    double rmsVolts;
    double meanVolts;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasureTones : public MeasureCommand, public testing::WithParamInterface<ToneCase> {};

TEST_P(MeasureTones, CsvGivesTheToneBack) {
    const ToneCase& c = GetParam();
    const std::string path =
        Sox("tone.wav", "-r " + std::to_string(c.rate) + " -c 1", std::string("3 ") + c.synth);
    const Run run = Measure({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], Header);
    const std::vector<std::string> f = Split(lines[1], ',');
    ASSERT_EQ(f.size(), 20u) << lines[1];
    EXPECT_EQ(f[0], path);
    EXPECT_EQ(f[1], std::to_string(c.rate));
    EXPECT_DOUBLE_EQ(std::stod(f[2]), 3.0);
    // The readout's accuracy: a thousandth of the frequency, a tenth of a decibel.
    EXPECT_NEAR(std::stod(f[3]), c.hertz, c.hertz * 0.001);
    EXPECT_NEAR(std::stod(f[4]), 1.0 / c.hertz, 0.001 / c.hertz);
    EXPECT_NEAR(std::stod(f[5]), c.peakToPeakDbfs, 0.1);
    EXPECT_NEAR(std::stod(f[6]), c.rmsDbfs, 0.1);
    EXPECT_NEAR(std::stod(f[8]), c.peakToPeakVolts, c.peakToPeakVolts * 0.01);
    EXPECT_NEAR(std::stod(f[9]), c.rmsVolts, c.rmsVolts * 0.01);
    EXPECT_NEAR(std::stod(f[10]), c.meanVolts, 0.0002);
}

INSTANTIATE_TEST_SUITE_P(
    Sox, MeasureTones,
    testing::Values(
        // Half of full scale: p-p -6.02 dBFS, RMS a further 3.01 dB down for a sine.
        ToneCase{"sine_440_half", 44100, "sine 440 vol 0.5", 440, -6.02, -9.03, 0.05,
                 0.05 / 2 / std::sqrt(2.0), 0},
        // The scope's top rate at a quarter of full scale.
        ToneCase{"sine_1000_quarter_190k", 190000, "sine 1000 vol 0.25", 1000, -12.04, -15.05,
                 0.025, 0.025 / 2 / std::sqrt(2.0), 0},
        // A slow tone with a direct-current offset of a fifth of full scale.
        ToneCase{"sine_50_offset_8k", 8000, "sine 50 vol 0.3 dcshift 0.2", 50, -10.46,
                 20 * std::log10(std::sqrt(0.2 * 0.2 + 0.3 * 0.3 / 2)), 0.03,
                 0.05 * std::sqrt(0.2 * 0.2 + 0.3 * 0.3 / 2), 0.01}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST_F(MeasureCommand, UnreadableFilesAreNamedAndTheOthersGoOn) {
    const std::string good = Sox("good.wav", "-r 22050 -c 1", "1 sine 1000 vol 0.5");
    const std::string stereo = Sox("stereo.wav", "-r 22050 -c 2", "1 sine 1000 vol 0.5");
    const std::string text = File("notes.wav");
    std::ofstream(text) << "not a sound\n";
    const std::string missing = File("missing.wav");

    const Run run = Measure({missing, good, stereo, text, good});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[1].substr(0, good.size() + 1), good + ",");
    EXPECT_EQ(lines[2], lines[1]);
    const std::vector<std::string> errors = Lines(run.err);
    ASSERT_EQ(errors.size(), 3u) << run.err;
    EXPECT_EQ(errors[0], "oscilloscope: " + missing +
                             ": cannot measure: cannot open: No such file or directory");
    EXPECT_EQ(errors[1], "oscilloscope: " + stereo + ": cannot measure: not mono");
    EXPECT_EQ(errors[2], "oscilloscope: " + text + ": cannot measure: short header");

    EXPECT_EQ(Measure({good}).exitCode, 0);
    const Run none = Measure({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err, "");
}

// Short files are measured two at a time; each line still names its own file and
// carries that file's figures, in the order the files were given.
TEST_F(MeasureCommand, ManyShortFilesEachGetTheirOwnLineInOrder) {
    const std::vector<int> tones = {250, 1000, 3000, 500, 2000};
    std::vector<std::string> files;
    for (const int tone : tones) {
        files.push_back(Sox("tone" + std::to_string(tone) + ".wav", "-r 48000 -c 1",
                            "0.5 sine " + std::to_string(tone) + " vol 0.5"));
    }
    files.insert(files.begin() + 2, File("missing.wav"));
    const Run run = Measure(files);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), tones.size() + 1) << run.out;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i + 1], ',');
        ASSERT_GT(fields.size(), 3u);
        EXPECT_EQ(fields[0], files[i < 2 ? i : i + 1]);
        EXPECT_NEAR(std::stod(fields[3]), tones[i], 0.01 * tones[i]) << lines[i + 1];
    }
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// A file long enough to be measured in many pieces, its pages brought in ahead of
// the passes and let go behind them: the levels and the frequency are those of the
// whole sound in memory, bit for bit. Its loudest sample comes last, so the
// samples each piece's pass kept do not serve the final thresholds, and every piece
// is scanned again.
TEST_F(MeasureCommand, LongFileInPiecesGivesTheFiguresOfTheWholeSound) {
    constexpr std::uint32_t Rate = 96000;
    std::vector<std::int16_t> samples(6'000'000);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        samples[i] = static_cast<std::int16_t>(std::lrint(
            12000 * std::sin(2 * 3.141592653589793 * 997.0 * static_cast<double>(i) / Rate) +
            static_cast<double>(noise >> 26) - 32));
    }
    samples.back() = 20000;
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    const std::string path = File("long.wav");
    ASSERT_EQ(WriteWavFile(path, Rate, bytes), WavWriteStep::None);

    const FileMeasurementResult result = MeasureWavFile(path);
    ASSERT_TRUE(result.Measurement) << result.Failure;
    const std::optional<SignalLevels> levels = MeasureLevels(samples);
    ASSERT_TRUE(result.Measurement->Levels);
    EXPECT_EQ(result.Measurement->Levels->Min, levels->Min);
    EXPECT_EQ(result.Measurement->Levels->Max, levels->Max);
    EXPECT_EQ(result.Measurement->Levels->Mean, levels->Mean);
    EXPECT_EQ(result.Measurement->Levels->Rms, levels->Rms);
    EXPECT_EQ(result.Measurement->Hertz, MeasureFrequency(samples, *levels, Rate));
    ASSERT_TRUE(result.Measurement->Distortion);
}

TEST_F(MeasureCommand, SilenceAndNoSoundHaveNoFrequency) {
    const std::string silent = Sox("silent.wav", "-r 44100 -c 1", "1 sine 440 vol 0");
    const std::string empty = File("empty.wav");
    ASSERT_EQ(WriteWavFile(empty, 44100, {}), WavWriteStep::None);
    const Run run = Measure({silent, empty});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[1], silent + ",44100,1.000000,,,,,,0.0000000,0.0000000,0.0000000,,,,,,,,,");
    EXPECT_EQ(lines[2], empty + ",44100,0.000000,,,,,,,,,,,,,,,,,");
}

// A 1 kHz tone with its second harmonic 40 dB and its third 50 dB below it:
// THD sqrt(0.01^2 + 0.00316^2) = 1.049 %. A file shorter than the smallest FFT
// has no figures of its own.
TEST_F(MeasureCommand, DistortionOfAToneWithKnownHarmonics) {
    const std::string tone =
        Sox("harmonics.wav", "-r 48000 -c 1",
            "3 sine 1000 sine 2000 sine 3000 remix 1v0.9,2v0.009,3v0.002846");
    const std::string shortTone = Sox("short.wav", "-r 8000 -c 1", "0.1 sine 1000");
    const Run run = Measure({tone, shortTone});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const std::vector<std::string> f = Split(lines[1], ',');
    ASSERT_EQ(f.size(), 20u) << lines[1];
    EXPECT_NEAR(std::stod(f[11]), 1000.0, 0.01);                       // fundamental_hz
    EXPECT_NEAR(std::stod(f[12]), 20 * std::log10(0.9), 0.05);         // fundamental_dbfs
    EXPECT_NEAR(std::stod(f[13]), 1.049, 0.01);                        // thd_percent
    EXPECT_NEAR(std::stod(f[14]), -39.59, 0.05);                       // thd_db
    EXPECT_GE(std::stod(f[15]), std::stod(f[13]));                     // thd_n_percent
    EXPECT_GT(std::stod(f[17]), 80.0);                                 // snr_db of 16 bits
    EXPECT_NEAR(std::stod(f[18]), -std::stod(f[16]), 0.011);           // sinad_db
    const std::vector<std::string> g = Split(lines[2], ',');
    ASSERT_EQ(g.size(), 20u) << lines[2];
    EXPECT_FALSE(g[3].empty());
    for (std::size_t i = 11; i < 20; ++i) EXPECT_EQ(g[i], "") << i;
}

TEST_F(MeasureCommand, JsonHoldsTheSameFiguresAsCsv) {
    // A name that CSV must quote and JSON must escape.
    const std::string odd = Sox("a \"quoted\", name.wav", "-r 48000 -c 1", "2 sine 300 vol 0.7");
    const std::string silent = Sox("silent.wav", "-r 44100 -c 1", "1 sine 440 vol 0");
    const Run csv = Measure({odd, silent});
    const Run json = Measure({odd, silent}, true);
    EXPECT_EQ(json.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    ASSERT_TRUE(document.isArray());
    const QJsonArray files = document.array();
    ASSERT_EQ(files.size(), 2);

    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 3u);
    const std::string quotedName = "\"" + (dir_ / "a \"\"quoted\"\", name.wav").string() + "\",";
    ASSERT_EQ(lines[1].substr(0, quotedName.size()), quotedName);
    const std::vector<std::string> names = Split(Header, ',');
    const QJsonObject first = files[0].toObject();
    EXPECT_EQ(first.value("file").toString().toStdString(), odd);
    EXPECT_EQ(first.value("rate_hz").toInt(), 48000);
    // The CSV line after its quoted name.
    const std::string afterName = lines[1].substr(quotedName.size());
    const std::vector<std::string> values = Split(afterName, ',');
    ASSERT_EQ(values.size(), names.size() - 1);
    for (std::size_t i = 1; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const QJsonValue value = first.value(QString::fromStdString(names[i]));
        if (values[i - 1].empty()) {
            EXPECT_TRUE(value.isNull());
        } else {
            EXPECT_DOUBLE_EQ(value.toDouble(), std::stod(values[i - 1]));
        }
    }
    EXPECT_NEAR(first.value("frequency_hz").toDouble(), 300, 0.3);
    const QJsonObject second = files[1].toObject();
    EXPECT_TRUE(second.value("frequency_hz").isNull());
    EXPECT_TRUE(second.value("rms_dbfs").isNull());
    EXPECT_EQ(second.value("rms_v").toDouble(), 0.0);

    EXPECT_EQ(Measure({}, true).exitCode, 2);
    const Run failed = Measure({File("missing.wav")}, true);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "[]\n");
}

}  // namespace
