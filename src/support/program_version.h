// The program's version, as the build sets it (the project's version in CMake).
#pragma once

#include <string_view>

std::string_view ProgramVersion();
