// The CSV export in the analyser views (key E, the Export menu's CSV item): the
// spectrum shown, one line per bin with its frequency and level.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "program/analyser/spectrum_values.h"

struct Program;

// "frequency_hz,level_dbfs" (or level_dbv), then "0.000000,-123.456789" and so on.
void WriteSpectrumCsv(std::ostream& out, const Spectrum& spectrum, const std::string& unitName,
                      double offsetDb);

// Writes the file whole, as the samples' CSV does; false when it could not be.
bool WriteSpectrumCsvFile(const std::filesystem::path& path, const Spectrum& spectrum,
                          const std::string& unitName, double offsetDb);

// Takes the spectrum shown, asks for a name and writes it; a failed write gets a
// message.
void ExportSpectrumClick(Program& program);
