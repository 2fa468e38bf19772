// Key E's CSV: read back, it gives the samples on screen (or between the marks of
// the recorded view) with their times and the Y-scope's volts, with a point as the
// decimal separator whatever the locale.
#include "program/files/samples_export.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <sstream>

#include "program/measure/readout.h"
#include "program/scope/volt_scale.h"
#include "program/view_fixture.h"
#include "wav/wav_test_files.h"

namespace {

struct CsvRow {
    double seconds;
    double volts;
};

// The rows after the header; fails the test on any line that is not two numbers.
std::vector<CsvRow> ReadCsv(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "time_s,volts");
    std::vector<CsvRow> rows;
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        EXPECT_NE(comma, std::string::npos) << line;
        EXPECT_EQ(line.find(',', comma + 1), std::string::npos) << line;
        std::size_t used = 0;
        CsvRow row{std::stod(line.substr(0, comma), &used), 0.0};
        EXPECT_EQ(used, comma) << line;
        row.volts = std::stod(line.substr(comma + 1), &used);
        EXPECT_EQ(used, line.size() - comma - 1) << line;
        rows.push_back(row);
    }
    return rows;
}

// The samples the rows give back at `voltsPerUnit`, and checks their times.
std::vector<std::int16_t> SamplesOfRows(const std::vector<CsvRow>& rows, double firstSeconds,
                                        double rate, double voltsPerUnit) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].seconds, firstSeconds + i / rate, 1e-9) << i;
        samples.push_back(static_cast<std::int16_t>(std::lrint(rows[i].volts / voltsPerUnit)));
    }
    return samples;
}

// A locale that writes a decimal comma, as many desktops do.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

class SamplesExport : public ViewFixture {
  protected:
    std::string Export(const std::string& name) {
        const std::string path = dir.File(name).string();
        dialogs.FileAnswers.push_back(path);
        ExportSamplesClick(program);
        return path;
    }
    wavtest::TempDir dir;
};

TEST_F(SamplesExport, LiveScreenGivesItsSamplesInVoltsWhateverTheLocale) {
    const std::locale before = std::locale::global(std::locale(std::locale(), new CommaDecimals));
    Tick(20);
    ASSERT_EQ(program.Mode, OperatingMode::ScopeRunning);
    const std::vector<std::int16_t> screen(program.ScopeBuffer.Samples(),
                                           program.ScopeBuffer.Samples() + program.SampleCount);
    ASSERT_GT(screen.size(), 1000u);
    program.Form.RadioGroup1.SetItemIndex(1);  // 1 v
    const std::string path = Export("screen.csv");
    std::locale::global(before);

    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].DialogKind, FileDialogRequest::Kind::Save);
    EXPECT_NE(dialogs.FileDialogs[0].Filter.find("*.csv"), std::string::npos);
    EXPECT_EQ(SamplesOfRows(ReadCsv(path), 0.0, 22050, NominalVoltsPerSampleUnit(1)), screen);
    EXPECT_TRUE(dialogs.Messages.empty());
}

// The window's design height (356 rows of trace) is no multiple of the grid's 20
// steps; the trace meets the labels all the same, so the readout and the file say
// the same volts of the same screen, on every Y-scope, whatever the window's size.
TEST_F(SamplesExport, ReadoutAndFileGiveTheSameVoltsAtEveryHeight) {
    for (const int height : {395, 300, 621}) {
        Resize(625, height);
        for (const int item : {0, 1, 2}) {
            program.Form.RadioGroup1.SetItemIndex(item);
            Tick(20);
            const ScreenReading reading = MeasureScreen(program);
            ASSERT_TRUE(reading.PeakToPeakVolts && reading.RmsVolts);
            const std::vector<CsvRow> rows = ReadCsv(Export("screen.csv"));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(program.SampleCount));
            const auto [low, high] = std::ranges::minmax(rows, {}, &CsvRow::volts);
            const double unit = NominalVoltsPerSampleUnit(item);
            EXPECT_NEAR(high.volts - low.volts, *reading.PeakToPeakVolts, unit / 2)
                << "paint box " << height << " high, Y-scope item " << item;
        }
    }
}

TEST_F(SamplesExport, RecordedViewGivesItsPageOrTheSpanBetweenTheMarks) {
    std::vector<std::int16_t> recording(20000);
    for (std::size_t i = 0; i < recording.size(); ++i) {
        recording[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    }
    Loaded(recording);
    Show();
    Scroll(6000);  // the page from sample 3000
    Tick(20);
    const double volts = NominalVoltsPerSampleUnit(0);
    const std::vector<std::int16_t> page =
        SamplesOfRows(ReadCsv(Export("page.csv")), 3000 / 22050.0, 22050, volts);
    ASSERT_EQ(page.size(), static_cast<std::size_t>(program.SampleCount));
    EXPECT_TRUE(std::equal(page.begin(), page.end(), recording.begin() + 3000));

    program.MarkBegin = 1234;
    program.MarkEnd = 5678;
    const std::vector<std::int16_t> span =
        SamplesOfRows(ReadCsv(Export("span.csv")), 1234 / 22050.0, 22050, volts);
    EXPECT_EQ(span, std::vector<std::int16_t>(recording.begin() + 1234, recording.begin() + 5678));
    // The marks stay: the export takes nothing away.
    EXPECT_EQ(program.MarkBegin, 1234);
}

TEST_F(SamplesExport, CancelledOrFailedWriteLeavesNoFile) {
    dialogs.FileAnswers.push_back(std::nullopt);
    ExportSamplesClick(program);
    EXPECT_TRUE(dialogs.Messages.empty());

    const std::string path = dir.File("no such folder/screen.csv").string();
    dialogs.FileAnswers.push_back(path);
    ExportSamplesClick(program);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0], "error - cannot write the samples to " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
