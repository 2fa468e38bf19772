// A running program with a recording of the ramp and a private folder for files;
// the save and open dialogs answer from the script.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program/recorder_fixture.h"
#include "wav/wav_test_files.h"

class FilesFixture : public RecorderFixture {
  protected:
    // Records `milliseconds` of the ramp and stops: Mode 7 with a recording.
    void RecordAndStop(std::uint32_t milliseconds) {
        Record(milliseconds);
        program.Form.RecordBtn.Click();
        ASSERT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    }

    // Clicks the button with the dialog answering `name`.
    void Save(const std::string& name) {
        dialogs.FileAnswers.push_back(name);
        program.Form.SaveBtn.Click();
    }
    void Load(const std::string& name) {
        dialogs.FileAnswers.push_back(name);
        program.Form.LoadBtn.Click();
    }

    std::string File(const std::string& name) const { return dir.File(name).string(); }

    // A file of `samples` 16-bit samples with this header.
    std::string WriteFile(const std::string& name, const WavHeader& header,
                          const std::vector<std::uint8_t>& sound) {
        const std::string path = File(name);
        wavtest::WriteBytes(path, wavtest::FileBytes(header, sound));
        return path;
    }

    // The header of a file of at least 44 bytes.
    static WavHeader HeaderOf(const std::string& path) {
        const std::vector<std::uint8_t> bytes = wavtest::ReadBytes(path);
        EXPECT_GE(bytes.size(), WavHeaderBytes);
        WavHeaderData header{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), WavHeaderBytes), header.begin());
        return ParseWavHeader(header);
    }

    static std::vector<std::uint8_t> BytesOf(const SampleBlock& block) {
        return {block.Data(), block.Data() + block.ByteSize()};
    }

    wavtest::TempDir dir;
};
