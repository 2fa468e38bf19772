// The settings file through QSettings, in the test's own XDG configuration folder:
// values written by one store are read by the next, each change is on disk at
// once, and a file that cannot be read or written gives the defaults and a
// message, never a failure.
#include "support/qt_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include "support/settings_store.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public testing::Test {
  public:
    SettingsFileTest() {
        char pattern[] = "/tmp/osc-settings-test.XXXXXX";
        folder_ = mkdtemp(pattern);
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        if (previous != nullptr) previousConfigHome_ = previous;
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~SettingsFileTest() override {
        std::error_code error;
        fs::permissions(folder_, fs::perms::owner_all, error);
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write, error);
        fs::remove_all(folder_, error);
        if (previousConfigHome_) {
            ::setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    std::string File() const { return folder_ + "/oscilloscope/oscilloscope.conf"; }
    std::string FileText() const {
        std::ifstream in(File());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const {
        fs::create_directories(folder_ + "/oscilloscope");
        std::ofstream(File(), std::ios::binary) << text;
    }

    std::string folder_;
    std::optional<std::string> previousConfigHome_;
    std::ostringstream messages_;
};

TEST_F(SettingsFileTest, LivesInTheXdgConfigFolder) {
    EXPECT_EQ(DefaultSettingsFilePath(), File());
}

TEST_F(SettingsFileTest, EachChangeIsOnDiskAtOnceAndTheNextStoreReadsIt) {
    {
        QtSettingsStore store(File(), false, messages_);
        store.SetInt("scope/sampleRate", 44100);
        // Written already, with the store still open (a killed program keeps it).
        EXPECT_NE(FileText().find("sampleRate=44100"), std::string::npos) << FileText();
        store.SetDouble("measure/triggerLevel", -1234.5);
        store.SetBool("measure/readout", true);
        store.SetString("devices/inputDescription", "HD Webcam C270 Mono, \"quoted\" = ;");
        store.SetString("files/openFolder", "/home/user/Mes Enregistrements");
        store.SetString("gone", "soon");
        store.Remove("gone");
    }
    QtSettingsStore store(File(), false, messages_);
    EXPECT_EQ(store.GetInt("scope/sampleRate", 1, 1'000'000), 44100);
    EXPECT_EQ(store.GetDouble("measure/triggerLevel", -32768, 32767), -1234.5);
    EXPECT_EQ(store.GetBool("measure/readout"), true);
    EXPECT_EQ(store.GetString("devices/inputDescription"), "HD Webcam C270 Mono, \"quoted\" = ;");
    EXPECT_EQ(store.GetString("files/openFolder"), "/home/user/Mes Enregistrements");
    EXPECT_EQ(store.GetString("gone"), std::nullopt);
    EXPECT_EQ(messages_.str(), "");
}

// The input calibrations' keys carry device names with %XX escapes, and their
// list of devices is one value of several lines.
TEST_F(SettingsFileTest, EscapedKeysAndValuesOfSeveralLinesReadBackAsWritten) {
    const std::string key = "calibration/device/virtual%3AHD%20Audio%20Microphone%232/volts";
    const std::string lines = "virtual:HD Audio Microphone\nalsa_input.usb-0d8c_C-Media#2\n";
    {
        QtSettingsStore store(File(), false, messages_);
        store.SetString(key, "2.5");
        store.SetString("calibration/devices", lines);
    }
    QtSettingsStore store(File(), false, messages_);
    EXPECT_EQ(store.GetString(key), "2.5") << FileText();
    EXPECT_EQ(store.GetString("calibration/devices"), lines) << FileText();
    EXPECT_EQ(messages_.str(), "");
}

TEST_F(SettingsFileTest, ResetStartsFromTheDefaultsAndEmptiesTheFile) {
    QtSettingsStore(File(), false, messages_).SetInt("scope/sampleRate", 44100);
    QtSettingsStore store(File(), true, messages_);
    EXPECT_EQ(store.GetString("scope/sampleRate"), std::nullopt);
    EXPECT_EQ(FileText().find("sampleRate"), std::string::npos);
    EXPECT_EQ(messages_.str(), "");
}

// Files that cannot be read: each gives the defaults and one message; the store
// still takes values for the run.
TEST_F(SettingsFileTest, AFileThatCannotBeReadGivesTheDefaultsAndAMessage) {
    struct Case {
        const char* Name;
        void (*Spoil)(const SettingsFileTest&);
    };
    std::vector<Case> cases = {
        {"a folder in its place",
         [](const SettingsFileTest& t) { fs::create_directories(t.File()); }},
    };
    // Root reads every file whatever its permissions.
    if (::geteuid() != 0) {
        cases.push_back({"not readable", [](const SettingsFileTest& t) {
                             t.WriteFile("[scope]\nsampleRate=44100\n");
                             fs::permissions(t.File(), fs::perms::none);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::error_code error;
        fs::permissions(File(), fs::perms::owner_all, error);
        fs::remove_all(File(), error);
        c.Spoil(*this);
        std::ostringstream messages;
        QtSettingsStore store(File(), false, messages);
        EXPECT_EQ(store.GetString("scope/sampleRate"), std::nullopt);
        EXPECT_NE(messages.str().find("cannot read the settings file " + File()),
                  std::string::npos)
            << messages.str();
        store.SetInt("scope/sampleRate", 8000);
        EXPECT_EQ(store.GetInt("scope/sampleRate", 1, 1'000'000), 8000);
    }
}

// Bytes that are no settings file at all: the defaults, a message, and the file
// put aside rather than overwritten.
TEST_F(SettingsFileTest, ACorruptFileIsPutAsideAndTheDefaultsTaken) {
    const std::string corrupt = std::string("\x00\xff\xfe[[[scope\n=\n\x01", 13) +
                                "[scope]\nsampleRate=44100\n";
    for (const std::string& text : {corrupt, std::string("[scope]\nsampleRate=44100\n\xC3(\n")}) {
        WriteFile(text);
        std::ostringstream messages;
        QtSettingsStore store(File(), false, messages);
        EXPECT_EQ(store.GetString("scope/sampleRate"), std::nullopt);
        EXPECT_NE(messages.str().find("cannot read the settings file " + File() +
                                      " (it is not a settings file); starting from the "
                                      "defaults; it is kept as " + File() + ".bad"),
                  std::string::npos)
            << messages.str();
        std::ifstream aside(File() + ".bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text);
        store.SetInt("scope/framesPerSecond", 40);
        EXPECT_EQ(QtSettingsStore(File(), false, messages).GetInt("scope/framesPerSecond", 20, 100),
                  40);
    }
}

// Values that are there but cannot be used are nothing, so the caller's default
// stands.
TEST_F(SettingsFileTest, UnusableValuesGiveNothing) {
    WriteFile("[scope]\nsampleRate=fast\nsamplesPerPixel=1e999\nframesPerSecond=\n");
    QtSettingsStore store(File(), false, messages_);
    EXPECT_EQ(store.GetInt("scope/sampleRate", 1, 1'000'000), std::nullopt);
    EXPECT_EQ(store.GetDouble("scope/samplesPerPixel", 1, 10), std::nullopt);
    EXPECT_EQ(store.GetInt("scope/framesPerSecond", 20, 100), std::nullopt);
}

// A file that cannot be written: this run's values stay in memory, with one
// message. A read-only file in a read-only folder; and, since root writes those
// too, a file of a read-only file system, which nobody can write.
TEST_F(SettingsFileTest, AReadOnlyFileKeepsTheRunsValuesInMemoryWithOneMessage) {
    WriteFile("[scope]\nsampleRate=44100\n");
    std::vector<std::string> files = {"/proc/version"};
    if (::geteuid() != 0) {
        fs::permissions(File(), fs::perms::owner_read);
        fs::permissions(folder_ + "/oscilloscope", fs::perms::owner_read | fs::perms::owner_exec);
        files.push_back(File());
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ostringstream messages;
        QtSettingsStore store(file, false, messages);
        if (file == File()) {
            EXPECT_EQ(store.GetInt("scope/sampleRate", 1, 1'000'000), 44100);
        }
        store.SetInt("scope/sampleRate", 8000);
        store.SetInt("scope/samplesPerPixel", 3);
        EXPECT_EQ(store.GetInt("scope/sampleRate", 1, 1'000'000), 8000);
        const std::string text = messages.str();
        const std::string message = "cannot write the settings file " + file;
        EXPECT_NE(text.find(message), std::string::npos) << text;
        EXPECT_EQ(text.find(message), text.rfind(message)) << "reported once: " << text;
    }
    EXPECT_NE(FileText().find("sampleRate=44100"), std::string::npos);
}

// The typed getters take only what they can use; everything else is nothing.
TEST(SettingsStoreTest, TypedValuesReadOnlyWhatTheyCanUse) {
    MemorySettingsStore store;
    store.Values = {{"int", "42"},         {"plus", "+42"},     {"spaced", " 42"},
                    {"big", "1000001"},    {"double", "0.25"},  {"comma", "0,25"},
                    {"nan", "nan"},        {"inf", "inf"},      {"yes", "true"},
                    {"True", "True"},      {"empty", ""}};
    EXPECT_EQ(store.GetInt("int", 0, 100), 42);
    EXPECT_EQ(store.GetInt("plus", 0, 100), std::nullopt);
    EXPECT_EQ(store.GetInt("spaced", 0, 100), std::nullopt);
    EXPECT_EQ(store.GetInt("big", 0, 1'000'000), std::nullopt);
    EXPECT_EQ(store.GetInt("empty", 0, 100), std::nullopt);
    EXPECT_EQ(store.GetInt("missing", 0, 100), std::nullopt);
    EXPECT_EQ(store.GetDouble("double", 0, 1), 0.25);
    EXPECT_EQ(store.GetDouble("comma", 0, 1), std::nullopt);
    EXPECT_EQ(store.GetDouble("nan", -1e300, 1e300), std::nullopt);
    EXPECT_EQ(store.GetDouble("inf", -1e300, std::numeric_limits<double>::infinity()),
              std::nullopt);
    EXPECT_EQ(store.GetBool("yes"), true);
    EXPECT_EQ(store.GetBool("True"), std::nullopt);
    store.SetDouble("third", 1.0 / 3.0);
    EXPECT_EQ(store.GetDouble("third", 0, 1), 1.0 / 3.0);
}

}  // namespace
