#include "support/short_string.h"

#include <algorithm>
#include <cstring>

std::string CutShortString(std::string_view text) {
    return std::string(text.substr(0, ShortStringMax));
}

std::string SpaceString(int n) {
    const int count = std::clamp(n, 1, static_cast<int>(ShortStringMax));
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string TrimSpaces(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) return {};
    text = text.substr(0, last + 1);
    return std::string(text.substr(text.find_first_not_of(' ')));
}

ShortStringRecord ToShortStringRecord(std::string_view text) {
    ShortStringRecord record{};
    const std::string_view cut = text.substr(0, ShortStringMax);
    record[0] = static_cast<std::byte>(cut.size());
    std::memcpy(record.data() + 1, cut.data(), cut.size());
    return record;
}

std::string FromShortStringRecord(std::span<const std::byte> record) {
    if (record.empty()) return {};
    const std::size_t length = std::min(static_cast<std::size_t>(record[0]), record.size() - 1);
    return std::string(reinterpret_cast<const char*>(record.data() + 1), length);
}
