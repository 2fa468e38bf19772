/*
 * Cuts, pads and trims texts, and converts them to and from length-prefixed records.
 * CutShortString and the records count bytes, so they can split a UTF-8 sequence; CutCharacters
 * steps by whole sequences, using SequenceLength.
 */
#include "support/short_string.h"

#include <algorithm>
#include <cstring>

std::string CutShortString(std::string_view text) {
    return std::string(text.substr(0, ShortStringMax));
}

namespace {

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The byte length of the UTF-8 sequence that starts text; 1 for a byte that
// begins none (an ASCII byte, a stray continuation byte, a lead byte whose
// continuation bytes are missing).
std::size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    // 0xC0, 0xC1 and bytes above 0xF4 never start valid UTF-8, so they keep length 1.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // Checked before the loop, which would otherwise read past the end of a cut sequence.
    if (length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(static_cast<unsigned char>(text[i]))) return 1;
    }
    return length;
}

}  // namespace

std::string CutCharacters(std::string_view text, std::size_t count) {
    std::size_t bytes = 0;
    for (std::size_t characters = 0; characters < count && bytes < text.size(); ++characters) {
        // The length is at least 1, so the loop always advances. For bytes 61 C3 A9 62 and count
        // 2, bytes goes 0, 1, 3.
        bytes += SequenceLength(text.substr(bytes));
    }
    return std::string(text.substr(0, bytes));
}

std::string SpaceString(int n) {
    const int count = std::clamp(n, 1, static_cast<int>(ShortStringMax));
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string TrimSpaces(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) return {};
    text = text.substr(0, last + 1);
    // A non-space character is known to exist here, so the search cannot give npos.
    return std::string(text.substr(text.find_first_not_of(' ')));
}

ShortStringRecord ToShortStringRecord(std::string_view text) {
    ShortStringRecord record{};
    const std::string_view cut = text.substr(0, ShortStringMax);
    // The cut to 255 makes the size fit in this one byte.
    record[0] = static_cast<std::byte>(cut.size());
    std::memcpy(record.data() + 1, cut.data(), cut.size());
    return record;
}

std::string FromShortStringRecord(std::span<const std::byte> record) {
    if (record.empty()) return {};
    // A 4-byte record whose length byte says 10 gives 3 characters. The empty check above keeps
    // size() - 1 from wrapping.
    const std::size_t length = std::min(static_cast<std::size_t>(record[0]), record.size() - 1);
    return std::string(reinterpret_cast<const char*>(record.data() + 1), length);
}
