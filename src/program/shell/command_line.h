// The command line: options R (sample rate), P (start directory of the save
// dialog), S (stay on top when its value is 1, not when 0) and D (the text the
// description of the input device must contain, in any letter case).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Upper-cases the bytes 'a'..'z' and 224..255 (the single-byte Latin letters);
// the result is at most 255 bytes.
std::string UpperCaseWord(const std::string& word);

// Reads words 1.. of the process's command line (word 0 is the program) into the
// values; unknown words and invalid option values are skipped without a message.
// S 1 and S 0 set stayOnTop; captureTextGiven (when not null) tells whether D set
// the text.
void ReadCommandLine(const std::vector<std::string>& words, std::int32_t& sampleRate,
                     std::string& dataDirectory, std::int32_t& stayOnTop,
                     std::string& captureDescriptionText, bool* captureTextGiven = nullptr);
