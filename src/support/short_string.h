// The support library's short strings: at most 255 single-byte characters, the
// capacity of a length byte. Texts are held in std::string and cut where they
// enter a short-string value; the 256-byte record form (length byte first) is
// what the error stack stores.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t ShortStringMax = 255;
inline constexpr int ShortStringRecordSize = 256;

using ShortStringRecord = std::array<std::byte, ShortStringRecordSize>;

// The first 255 characters of text.
std::string CutShortString(std::string_view text);

// The first `count` characters of UTF-8 text, as the desktop hands out names
// (device descriptions): a character is one whole UTF-8 sequence, or a single
// byte that begins none, so a cut never falls inside a sequence.
std::string CutCharacters(std::string_view text, std::size_t count);

// A text of n spaces: one space for n <= 1, at most 255.
std::string SpaceString(int n);

// Removes trailing spaces, then leading spaces; only the space character counts.
std::string TrimSpaces(std::string_view text);

// The record form: length byte, then the (cut) characters, the rest zero.
ShortStringRecord ToShortStringRecord(std::string_view text);

// The text of a record; a record shorter than its length byte claims gives what it holds.
std::string FromShortStringRecord(std::span<const std::byte> record);
