// bitmapfile.h — 24-bit Windows bitmap files, the picture format support tools read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes width x height pixels given as RGB bytes, top row first, as a bottom-up 24-bit bitmap
// with rows padded to 4 bytes. False when the pixels do not fill the picture or the file
// cannot be written.
bool WriteBitmapFile(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);
