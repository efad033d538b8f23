// projectfile.h — the header of project and template files, and the project file written under the held lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "database/allmoduledata.h"

inline constexpr int kProjectHeaderSize = 56;

// Format bytes, the local time of saving, the user name (at most 34 characters, cut beyond),
// the first-segment offset and the item id count. The caller fills the segment count and the
// project options (bytes 44..47). Returns the byte size of the id table.
int BuildProjectFileHeader(std::span<std::uint8_t, kProjectHeaderSize> header, const std::string& userName);
// Writes the project file with the mutex held (Lock or TryLock); shows nothing and leaves the
// flags alone. False with the failed step's errno in `error`.
bool WriteProjectFileUnlocked(AllModuleData& model, const std::string& path, const std::string& userName, int& error);
