// projectfile.h — the header of project and template files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr int kProjectHeaderSize = 56;

// Format bytes, the local time of saving, the user name (at most 34 characters, cut beyond),
// the first-segment offset and the item id count. The caller fills the segment count and the
// project options (bytes 44..47). Returns the byte size of the id table.
int BuildProjectFileHeader(std::span<std::uint8_t, kProjectHeaderSize> header, const std::string& userName);
