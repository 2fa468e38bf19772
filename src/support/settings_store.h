// Settings that last from one run to the next: values by key ("scope/sampleRate"),
// kept as text. The program reads them at start and writes each change when it is
// made; the desktop keeps them in a file (qt_settings_store.h), tests in memory.
// A value that is missing or cannot be read as asked gives nothing, so the caller
// keeps its default.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    // Stores the value and writes it out at once.
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;

    // A whole decimal number in [minimum, maximum], nothing else.
    std::optional<std::int64_t> GetInt(const std::string& key, std::int64_t minimum,
                                       std::int64_t maximum);
    void SetInt(const std::string& key, std::int64_t value);
    // A finite number with a point as the decimal separator, in any locale.
    std::optional<double> GetDouble(const std::string& key, double minimum, double maximum);
    void SetDouble(const std::string& key, double value);
    // "true" or "false".
    std::optional<bool> GetBool(const std::string& key);
    void SetBool(const std::string& key, bool value);
};

// Settings in memory, for tests and for a program that has no settings file.
class MemorySettingsStore final : public SettingsStore {
  public:
    std::map<std::string, std::string> Values;
    int Writes = 0;  // SetString and Remove calls

    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
};
