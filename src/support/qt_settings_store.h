// The settings file of the desktop, through Qt's QSettings in the INI format:
// $XDG_CONFIG_HOME/oscilloscope/oscilloscope.conf (~/.config/... when the variable
// is not set). Every value is read once at start; each change is written out at
// once (QSettings::sync), so a killed program loses nothing. A file that cannot be
// read leaves the defaults, one that cannot be written leaves the values of this
// run in memory; either way a message goes to the error stream and the program
// goes on.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "support/settings_store.h"

class QSettings;

// The settings file's path under the user's XDG configuration folder.
std::string DefaultSettingsFilePath();

class QtSettingsStore final : public SettingsStore {
  public:
    // Reads the file at `path`; with `reset` it starts from the defaults instead
    // and empties the file. A file that is no settings text is put aside as
    // `path`.bad and the defaults are taken. Messages go to `messages`.
    QtSettingsStore(const std::string& path, bool reset, std::ostream& messages);
    ~QtSettingsStore() override;
    QtSettingsStore(const QtSettingsStore&) = delete;
    QtSettingsStore& operator=(const QtSettingsStore&) = delete;

    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;

    const std::string& Path() const { return path_; }

  private:
    // Writes out the changes; a failure is reported once.
    void Sync();

    std::string path_;
    std::ostream& messages_;
    std::unique_ptr<QSettings> settings_;
    std::map<std::string, std::string> values_;
    bool writeFailureReported_ = false;
};
