/*
 * Builds two candidate paths and tests only the installed one on disk.
 */
#include "support/window_program.h"

#include <system_error>

#include "support/build_info.h"

std::filesystem::path WindowProgramPath(const std::filesystem::path& commandDirectory) {
    const std::filesystem::path installed =
        (commandDirectory / WindowProgramFromCommandDirectory).lexically_normal();
    std::error_code error;
    // With the error_code, a failed lookup counts as absent and does not throw.
    if (std::filesystem::is_regular_file(installed, error)) return installed;
    return commandDirectory / WindowProgramName;
}
