/*
 * Builds the file dialogs' filter texts from a small table of types. BuildFileFilter makes the
 * form with vertical bars, and DesktopFileFilter turns that into the desktop's form, widening the
 * patterns for case-sensitive names. OpenDialogFilter runs both and then inserts an entry of its
 * own, already in the desktop's form, between the audio file and all files.
 */
#include "program/files/file_types.h"

#include <cctype>
#include <cstddef>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t TypeTextLength = 80;
constexpr std::size_t FilterLength = 160;

struct FileTypeEntry {
    std::uint32_t Type;
    std::string_view Extension;
    std::string_view Description;
};

// The program only ever asks for the audio file.
constexpr FileTypeEntry FileTypes[] = {
    {WavFileType, "WAV", "Audio File"},
};

const FileTypeEntry* FindType(std::uint32_t type) {
    for (const FileTypeEntry& entry : FileTypes) {
        if (entry.Type == type) return &entry;
    }
    return nullptr;
}

std::string Cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// Keeps empty parts and returns at least one part, also for an empty text.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // At the last part end is npos; the count is then larger than what is left, and substr
        // stops at the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "*.*" matches every name; "*.WAV" also its lower-case spelling.
std::string DesktopPatterns(const std::string& pattern) {
    if (pattern == "*.*") return "*";
    const std::string lower = Lower(pattern);
    // A pattern that is already lower case is not listed twice.
    return lower == pattern ? pattern : pattern + " " + lower;
}

}  // namespace

std::string FileTypeExtension(std::uint32_t type) {
    const FileTypeEntry* entry = FindType(type);
    return entry ? Cut(std::string(entry->Extension), TypeTextLength) : std::string();
}

std::string FileTypeDescription(std::uint32_t type) {
    const FileTypeEntry* entry = FindType(type);
    if (entry) return Cut(std::string(entry->Description), TypeTextLength);
    return Cut("file of type " + std::to_string(type), TypeTextLength);
}

std::string BuildFileFilter(std::uint32_t type, bool withAllFiles) {
    const std::string extension = FileTypeExtension(type);
    std::string filter =
        Cut(FileTypeDescription(type) + " (*." + extension + ")|*." + extension, TypeTextLength);
    if (withAllFiles) filter += "|All files (*.*)|*.*";
    return Cut(std::move(filter), FilterLength);
}

std::string OpenDialogFilter() {
    constexpr std::string_view otherSoundFiles =
        "Other sound files (*.flac *.FLAC *.ogg *.OGG *.oga *.opus *.OPUS *.mp3 *.MP3 *.aif "
        "*.AIF *.aiff *.AIFF *.aifc *.AIFC)";
    const std::string filter = DesktopFileFilter(BuildFileFilter(WavFileType, true));
    // The first ";;" ends the audio file's entry. With no second entry the other sound files
    // simply go at the end.
    const std::size_t afterFirst = filter.find(";;");
    if (afterFirst == std::string::npos) return filter + ";;" + std::string(otherSoundFiles);
    return filter.substr(0, afterFirst) + ";;" + std::string(otherSoundFiles) +
           filter.substr(afterFirst);
}

std::string DesktopFileFilter(const std::string& filter) {
    const std::vector<std::string> parts = Split(filter, '|');
    std::string result;
    // Takes description and pattern in pairs; a last part without a partner is left out.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = parts[i];
        const std::string& pattern = parts[i + 1];
        const std::string shown = "(" + pattern + ")";
        // Searched from the end, so parentheses earlier in the description stay. In "Audio File
        // (*.WAV)" the match is at 11 and becomes "(*.WAV *.wav)".
        const std::size_t at = description.rfind(shown);
        const std::string patterns = DesktopPatterns(pattern);
        if (at != std::string::npos) description.replace(at, shown.size(), "(" + patterns + ")");
        if (!result.empty()) result += ";;";
        result += description;
        // The desktop's dialogs take the patterns from the parentheses.
        if (at == std::string::npos) result += " (" + patterns + ")";
    }
    return result;
}
