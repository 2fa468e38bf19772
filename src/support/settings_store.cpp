/*
 * Turns typed settings into text and back on top of the virtual GetString and SetString, so a
 * concrete store handles only text and removal. A getter accepts a text only if all of it parses
 * and the value lies in range; a refused text stays stored as it was. The in-memory store keeps
 * its texts in a map.
 */
#include "support/settings_store.h"

#include <charconv>
#include <cmath>
#include <system_error>

std::optional<std::int64_t> SettingsStore::GetInt(const std::string& key, std::int64_t minimum,
                                                  std::int64_t maximum) {
    const std::optional<std::string> text = GetString(key);
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* last = text->data() + text->size();
    const auto [end, error] = std::from_chars(text->data(), last, value);
    // from_chars stops at the first character it cannot use, so end != last refuses "12x", which
    // would otherwise read as 12. A number too large for 64 bits comes back as an error.
    if (error != std::errc() || end != last || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

void SettingsStore::SetInt(const std::string& key, std::int64_t value) {
    SetString(key, std::to_string(value));
}

std::optional<double> SettingsStore::GetDouble(const std::string& key, double minimum,
                                               double maximum) {
    const std::optional<std::string> text = GetString(key);
    if (!text || text->empty()) return std::nullopt;
    double value = 0.0;
    const char* last = text->data() + text->size();
    const auto [end, error] = std::from_chars(text->data(), last, value);
    // from_chars also accepts "inf" and "nan", and NaN would slip through both range comparisons,
    // as each is false for it.
    if (error != std::errc() || end != last || !std::isfinite(value) || value < minimum ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

void SettingsStore::SetDouble(const std::string& key, double value) {
    // The shortest text that reads back as the same double; always with a point.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return;
    SetString(key, std::string(buffer, end));
}

std::optional<bool> SettingsStore::GetBool(const std::string& key) {
    const std::optional<std::string> text = GetString(key);
    // An empty optional equals no text, so a missing key falls through to nullopt.
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

void SettingsStore::SetBool(const std::string& key, bool value) {
    SetString(key, value ? "true" : "false");
}

std::optional<std::string> MemorySettingsStore::GetString(const std::string& key) {
    const auto found = Values.find(key);
    if (found == Values.end()) return std::nullopt;
    return found->second;
}

void MemorySettingsStore::SetString(const std::string& key, const std::string& value) {
    Values[key] = value;
    ++Writes;
}

void MemorySettingsStore::Remove(const std::string& key) {
    Values.erase(key);
    // Counted even when the key was not there to erase.
    ++Writes;
}
