// Where the command finds the window program. The command itself loads no Qt, so
// that what runs without a window (--measure, --help, --version) starts at once;
// it hands the window's runs to the window program, in the same process.
#pragma once

#include <filesystem>

// The window program's file name.
inline constexpr char WindowProgramName[] = "oscilloscope-window";

// The installed window program, found from the command's own directory, when it is
// there; else the one built beside the command.
std::filesystem::path WindowProgramPath(const std::filesystem::path& commandDirectory);
