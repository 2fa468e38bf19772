/*
 * The export takes one spectrum, asks for a file name and writes the bins as text, with the level
 * offset of the unit in use added. WriteSpectrumCsv writes to any stream, and the file version
 * hands it to WriteFileWhole.
 */
#include "program/analyser/spectrum_export.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "measure/readout_text.h"
#include "program/analyser/analyser_level_unit.h"
#include "program/analyser/spectrum_analysis.h"
#include "program/files/file_dialogs.h"
#include "program/shell/program.h"
#include "support/whole_file_write.h"

void WriteSpectrumCsv(std::ostream& out, const Spectrum& spectrum, const std::string& unitName,
                      double offsetDb) {
    std::string unit = unitName;
    // tolower is undefined for a negative char, hence the unsigned parameter.
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out << "frequency_hz,level_" << unit << '\n';
    std::string line;
    for (std::size_t k = 0; k < spectrum.BinCount(); ++k) {
        // Bin k lies at k x BinHertz: 48000 Hz over 1024 points is 46.875 Hz a bin, so bin 2 reads
        // 93.750000.
        line = DecimalText(static_cast<double>(k) * spectrum.BinHertz(), 6);
        line += ',';
        line += DecimalText(AmplitudeToDbfs(spectrum.Amplitude[k]) + offsetDb, 6);
        line += '\n';
        out << line;
    }
}

bool WriteSpectrumCsvFile(const std::filesystem::path& path, const Spectrum& spectrum,
                          const std::string& unitName, double offsetDb) {
    return WriteFileWhole(
        path, [&](std::ostream& out) { WriteSpectrumCsv(out, spectrum, unitName, offsetDb); });
}

void ExportSpectrumClick(Program& program) {
    // Taken before the dialog: the live spectrum moves on while it is open.
    const SpectrumAnalysis analysis = UpdateSpectrumAnalysis(program);
    if (!analysis.Valid) {
        program.Services.Messages.ShowMessage("error - there is no spectrum to export");
        return;
    }
    const LevelUnit unit = AnalyserLevelUnit(program);
    std::string name;
    // When no name is given the export ends without a message.
    if (!AskSaveFileName(program, name, "CSV file (*.csv *.CSV);;All files (*)")) return;
    if (!WriteSpectrumCsvFile(name, analysis.Shown, unit.Name, unit.OffsetDb)) {
        program.Services.Messages.ShowMessage("error - cannot write the spectrum to " + name);
    }
}
