// Writing a file whole or not at all: the text goes to a file beside the target,
// which is renamed over the target only once it is written and closed, so a failed
// write leaves neither half a file nor a lost earlier one.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

// Writes through `write` into `path`; false (and nothing changed at `path`) when
// the file could not be written whole.
bool WriteFileWhole(const std::filesystem::path& path,
                    const std::function<void(std::ostream&)>& write);
