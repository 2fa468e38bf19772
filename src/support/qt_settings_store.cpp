/*
 * Keeps the settings as strings in a map, backed by an INI file. The constructor checks the file
 * before QSettings opens it, then fills the map. Later reads use the map alone, while a change
 * goes to the map, then to QSettings, then to disk through Sync. File trouble is reported as a
 * message and the map goes on serving the run.
 */
#include "support/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>
#include <ostream>

namespace {

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

const char* StatusText(QSettings::Status status) {
    // Meant for a status other than NoError: whatever is not a format error is reported as denied
    // access.
    return status == QSettings::FormatError ? "it is not a settings file" : "access denied";
}

// A settings file is UTF-8 text; QSettings would read anything else as a few odd
// keys without a word.
bool IsSettingsText(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return true;  // reported as unreadable instead
    const QByteArray bytes = in.readAll();
    // A zero byte is valid UTF-8, so the decoder would not object to it; it needs a check of its
    // own.
    if (bytes.contains('\0')) return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding takes place in this conversion to QString, so it must precede hasError although
    // the text itself is not used.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

}  // namespace

std::string DefaultSettingsFilePath() {
    // The generic location has no application name in it, so the folder is spelled out below.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(folder + QStringLiteral("/oscilloscope/oscilloscope.conf"))
        .toStdString();
}

QtSettingsStore::QtSettingsStore(const std::string& path, bool reset, std::ostream& messages)
    : path_(path), messages_(messages) {
    const QString file = FromPath(path);
    const QFileInfo info(file);
    // QSettings takes an unreadable file for an empty one without a word: look first.
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        messages_ << "oscilloscope: cannot read the settings file " << path
                  << "; starting from the defaults\n"
                  << std::flush;
    }
    QDir().mkpath(info.absolutePath());
    if (!reset && info.isFile() && info.isReadable() && !IsSettingsText(file)) {
        // Put aside, not overwritten: the user may want to look at it.
        const QString aside = file + QStringLiteral(".bad");
        // QFile::rename does not replace an existing file, so an earlier .bad file has to go
        // first; only the newest is kept.
        QFile::remove(aside);
        const bool moved = QFile::rename(file, aside);
        messages_ << "oscilloscope: cannot read the settings file " << path
                  << " (it is not a settings file); starting from the defaults";
        if (moved) messages_ << "; it is kept as " << QFile::encodeName(aside).toStdString();
        messages_ << "\n" << std::flush;
        // Takes the reset path below, which leaves values_ empty.
        reset = true;
    }
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (reset) {
        settings_->clear();
        Sync();
        return;
    }
    if (settings_->status() != QSettings::NoError) {
        messages_ << "oscilloscope: cannot read the settings file " << path << " ("
                  << StatusText(settings_->status()) << "); starting from the defaults\n"
                  << std::flush;
        // settings_ stays open with values_ empty, so later changes still try to reach the file.
        return;
    }
    for (const QString& key : settings_->allKeys()) {
        if (key.isEmpty()) continue;
        const QVariant value = settings_->value(key);
        if (value.canConvert<QString>()) {
            values_[key.toStdString()] = value.toString().toStdString();
        }
    }
}

QtSettingsStore::~QtSettingsStore() = default;

std::optional<std::string> QtSettingsStore::GetString(const std::string& key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void QtSettingsStore::SetString(const std::string& key, const std::string& value) {
    const auto found = values_.find(key);
    // Setting the value already held causes no disk write.
    if (found != values_.end() && found->second == value) return;
    values_[key] = value;
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    Sync();
}

void QtSettingsStore::Remove(const std::string& key) {
    // A key that is not in the map needs no write either.
    if (values_.erase(key) == 0) return;
    settings_->remove(QString::fromStdString(key));
    Sync();
}

void QtSettingsStore::Sync() {
    settings_->sync();
    // After the first report, later failures pass silently, so a series of changes does not repeat
    // the message.
    if (settings_->status() == QSettings::NoError || writeFailureReported_) return;
    writeFailureReported_ = true;
    messages_ << "oscilloscope: cannot write the settings file " << path_ << " ("
              << StatusText(settings_->status()) << "); changes are kept for this run only\n"
              << std::flush;
}
