// The CSV export in the spectrum view: frequency and level of every bin of the
// spectrum shown, under a header naming the units, instead of the samples.
#include <fstream>

#include "program/analyser_fixture.h"
#include "program/files/samples_export.h"
#include "wav/wav_test_files.h"

namespace {

// Exports the spectrum through a scripted file dialog and checks the outcome on disk. One test
// parses the CSV back and compares it row by row with the analysis held in memory; the other picks
// a path that cannot be written and expects one message and no leftovers.
class SpectrumExport : public AnalyserFixture {
  protected:
    // The answer is queued before the click, because the export takes its path from the dialog.
    std::string Export(const std::string& name) {
        const std::string path = dir.File(name).string();
        dialogs.FileAnswers.push_back(path);
        ExportSamplesClick(program);
        return path;
    }
    wavtest::TempDir dir;
};

TEST_F(SpectrumExport, WritesFrequencyAndLevelOfEveryBin) {
    // 441 samples at 22,050 Hz hold exactly 20 periods of 1 kHz, so the block can repeat without a
    // jump.
    Capture(ToneSamples({{1000.0, 0.25}}, 22050, 441));
    ShowSpectrum();
    program.FftSize = 4096;
    program.FftWindow = WindowKind::FlatTop;
    CaptureAtLeast(program.FftSize + 4410);
    program.Form.StartOscBtn.Click();  // stopped, so the file holds the spectrum shown
    Tick(20);
    const SpectrumAnalysis shown = Last();
    ASSERT_TRUE(shown.Valid);

    std::ifstream in(Export("spectrum.csv"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frequency_hz,level_dbfs");
    std::vector<std::pair<double, double>> rows;
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        rows.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
    }
    // A real FFT of 4096 points has 2049 distinct bins, from 0 Hz to 11,025 Hz inclusive.
    ASSERT_EQ(rows.size(), 4096u / 2 + 1);
    const double binHertz = 22050.0 / 4096;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ASSERT_NEAR(rows[k].first, k * binHertz, 1e-6) << k;
        // So tight a tolerance needs about six decimals in the file.
        ASSERT_NEAR(rows[k].second, AmplitudeToDbfs(shown.Shown.Amplitude[k]), 1e-6) << k;
    }
    const auto loudest = std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    // Bins are 5.38 Hz apart, so the nearest to the tone is bin 186 at 1001.29 Hz.
    EXPECT_NEAR(loudest->first, 1000.0, binHertz);
    EXPECT_NEAR(loudest->second, DbOf(0.25), 0.05);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(SpectrumExport, UnwritableNameGetsAMessageAndLeavesNoFile) {
    ShowSpectrum();
    Tick(20);
    // The folder is never created, so opening a file in it fails.
    const std::string path = (dir.File("missing") / "spectrum.csv").string();
    dialogs.FileAnswers.push_back(path);
    ExportSamplesClick(program);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_NE(dialogs.Messages[0].find("cannot write the spectrum"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

}  // namespace
