// programversion.h — the program's version and the title text built from it.
#pragma once

#include <string>

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionBuild = 33;
inline constexpr const char* kVersionSuffix = "";

// "KIV-VEK+ 1.0.33" and the suffix.
std::string ProgramVersionTitle();
