/*
 * Converts kept values to text and back without regard to the user's locale. The parsers work on a
 * local copy and assign it only after the whole text has passed.
 */
#include "program/shell/setting_texts.h"

#include <charconv>
#include <cmath>
#include <system_error>

bool ParseInteger(const std::string& text, std::int64_t& value) {
    const char* last = text.data() + text.size();
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), last, parsed);
    // "12 " and "12x" stop before the end and are refused.
    if (error != std::errc() || end != last || text.empty()) return false;
    value = parsed;
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(text.data(), last, parsed);
    // from_chars accepts "inf" and "nan", hence the separate finite test.
    if (error != std::errc() || end != last || text.empty() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

std::string NumberText(double value) {
    char buffer[64];
    // The shortest form of a double fits easily in 64 characters.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

bool ParseBool(const std::string& text, bool& value) {
    if (text != "true" && text != "false") return false;
    value = text == "true";
    return true;
}

std::string BoolText(bool value) {
    return value ? "true" : "false";
}
