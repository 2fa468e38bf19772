// The table of numbered file types that the dialogs' filters come from, and the
// filter text in both forms: the table's own (entries separated by vertical bars)
// and the one the desktop's file dialogs take.
#pragma once

#include <cstdint>
#include <string>

// The audio file, the only type the program asks for.
inline constexpr std::uint32_t WavFileType = 32;

// The extension, upper case and without the dot ("WAV"); empty for a type without
// an entry. At most 80 characters.
std::string FileTypeExtension(std::uint32_t type);
// The description ("Audio File"); "file of type " and the number for a type without
// an entry. At most 80 characters.
std::string FileTypeDescription(std::uint32_t type);

// Description and pattern of the type, separated by a vertical bar and cut to 80
// characters ("Audio File (*.WAV)|*.WAV"), then, with withAllFiles, the entry
// "All files (*.*)|*.*"; the whole cut to 160 characters.
std::string BuildFileFilter(std::uint32_t type, bool withAllFiles);

// The same entries for the desktop's dialogs, whose names are case-sensitive and
// whose "*.*" would hide names without a dot: every "*.EXT" pattern also matches
// "*.ext", "*.*" becomes "*", and the entries are separated by ";;", the patterns
// shown in each description changed alike:
// "Audio File (*.WAV *.wav);;All files (*)". A description that the cut left
// without its pattern is dropped.
std::string DesktopFileFilter(const std::string& filter);

// The open dialog's filter in the desktop's form: the audio file's entry first, then
// the sound files of other programs that a load converts, then all files:
// "Audio File (*.WAV *.wav);;Other sound files (*.flac ...);;All files (*)".
std::string OpenDialogFilter();
