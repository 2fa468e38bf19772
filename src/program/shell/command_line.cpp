/*
 * Reads start-up options as pairs of words, a letter and its value, into the caller's variables.
 * ReadCommandLine compares each option through UpperCaseWord, so case does not matter, and takes
 * the following word as the value whatever it says. A missing or unusable value leaves the
 * variable as it was, and unknown words are passed over. When an option is repeated, the last
 * usable value stands.
 */
#include "program/shell/command_line.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "support/short_string.h"

namespace {

// A whole decimal integer with an optional sign and nothing else.
bool ParseInteger(const std::string& text, std::int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // Trailing text, as in "48000x", or a number beyond 32 bits fails and leaves value untouched.
    if (error != std::errc() || end != last || first == last) return false;
    value = parsed;
    return true;
}

bool DirectoryExists(const std::string& path) {
    std::error_code error;
    // With an error code passed in, a failed query gives false instead of an exception.
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string UpperCaseWord(const std::string& word) {
    std::string result = CutShortString(word);
    for (char& c : result) {
        // Compared as unsigned, since a signed char would make the bytes from 224 up negative. For
        // example 114 (r) becomes 82 (R).
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 97 && byte <= 122) || byte >= 224) c = static_cast<char>(byte - 32);
    }
    return result;
}

void ReadCommandLine(const std::vector<std::string>& words, std::int32_t& sampleRate,
                     std::string& dataDirectory, std::int32_t& stayOnTop,
                     std::string& captureDescriptionText, bool* captureTextGiven) {
    const auto wordAt = [&words](std::size_t i) {
        return i < words.size() ? CutShortString(words[i]) : "";
    };
    // Word 0 is by convention the program's own name.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string option = UpperCaseWord(wordAt(i));
        if (option == "R") {
            // Consumed even when it is no number: in "R P" the P is R's value, not an option.
            ++i;
            ParseInteger(wordAt(i), sampleRate);
        } else if (option == "P") {
            ++i;
            const std::string directory = wordAt(i);
            if (DirectoryExists(directory)) dataDirectory = directory;
        } else if (option == "S") {
            ++i;
            if (wordAt(i) == "1") stayOnTop = 1;
            if (wordAt(i) == "0") stayOnTop = 0;
        } else if (option == "D") {
            ++i;
            // An empty text would match any input and is ignored. Descriptions are
            // UTF-8, so the text is cut by whole characters.
            const std::string text =
                i < words.size() ? CutCharacters(words[i], ShortStringMax) : "";
            if (!text.empty()) {
                captureDescriptionText = text;
                if (captureTextGiven != nullptr) *captureTextGiven = true;
            }
        }
    }
}
