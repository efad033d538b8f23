// programversion.cpp — the title text of the version.
#include "common/programversion.h"

#include <fmt/format.h>

std::string ProgramVersionTitle()
{
    return fmt::format("KIV-VEK+ {}.{}.{}{}", kVersionMajor, kVersionMinor, kVersionBuild, kVersionSuffix);
}
