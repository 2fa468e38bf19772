// Where the Help button's page is: the page installed with the program, found
// from the directory of the running executable; for a program run from its build
// tree, the page in the source tree; or, when a help host is set, a web page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The path of the help page on a help host.
inline constexpr char HelpPagePath[] = "/p/s/oscilloscope/oscilloscope.htm";

// The installed help page, relative to the directory of the installed window
// program (../../share/oscilloscope/help/index.html under the usual layout).
std::string_view InstalledHelpPageFromExecutable();

// The directory of the running executable, as the system names it (no letter
// case is changed); empty when the system cannot tell.
std::filesystem::path ExecutableDirectory();

// A file: address for an absolute path, every byte other than letters, digits,
// '-', '.', '_', '~' and '/' percent-encoded.
std::string FileUrl(const std::filesystem::path& absolutePath);

// The help page's address: https://<helpHost><HelpPagePath> when helpHost is not
// empty; otherwise the installed page beside executableDirectory when it exists,
// else the source tree's page when that exists, else the installed page's address
// (opening it then fails quietly).
std::string HelpPageAddress(std::string_view helpHost,
                            const std::filesystem::path& executableDirectory);

// The same for the running executable.
std::string HelpPageAddress(std::string_view helpHost);
