/*
 * Returns the version text that the build information header supplies.
 */
#include "support/program_version.h"

#include "support/build_info.h"

std::string_view ProgramVersion() {
    return ProgramFileVersion;
}
