/*
 * Builds the address of the help page. A help host settles it at once; otherwise the choice is
 * between two local pages, and the chosen path becomes a percent-encoded file address. The disk is
 * asked again on each call that needs it.
 */
#include "support/help_page.h"

#include <array>
#include <system_error>

#include "support/build_info.h"

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as no file.
    return std::filesystem::is_regular_file(path, error);
}

bool IsUnreservedOrSlash(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string_view InstalledHelpPageFromExecutable() {
    return HelpPageFromExecutableDirectory;
}

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::string FileUrl(const std::filesystem::path& absolutePath) {
    static constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string url = "file://";
    for (const char c : absolutePath.string()) {
        // A plain char may be negative, and its shifted value would then index outside Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreservedOrSlash(byte)) {
            url += c;
        } else {
            url += '%';
            // High four bits first: a space (0x20) becomes %20, and a two-byte UTF-8 letter
            // becomes two such groups.
            url += Hex[byte >> 4];
            url += Hex[byte & 0x0F];
        }
    }
    return url;
}

std::string HelpPageAddress(std::string_view helpHost,
                            const std::filesystem::path& executableDirectory) {
    if (!helpHost.empty()) return "https://" + std::string(helpHost) + HelpPagePath;
    const std::filesystem::path sourceTreePage = SourceTreeHelpPage;
    if (executableDirectory.empty()) return FileUrl(sourceTreePage);
    // Resolves the ".." parts by text alone, without looking at the disk.
    const std::filesystem::path installedPage =
        (executableDirectory / InstalledHelpPageFromExecutable()).lexically_normal();
    if (IsRegularFile(installedPage) || !IsRegularFile(sourceTreePage)) {
        return FileUrl(installedPage);
    }
    return FileUrl(sourceTreePage);
}

std::string HelpPageAddress(std::string_view helpHost) {
    return HelpPageAddress(helpHost, ExecutableDirectory());
}
