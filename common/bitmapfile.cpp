// bitmapfile.cpp — file header, information header, then the pixel rows bottom-up in BGR order.
#include "common/bitmapfile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "common/byteorder.h"

namespace {

// Builds the complete picture file in one zero-filled buffer and then writes it with a single
// call. The headers go in at fixed places, and the pixel rows are flipped and their colours
// swapped behind them. Bad dimensions are refused before the file is opened, so they leave an
// existing file untouched.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

}  // namespace

bool WriteBitmapFile(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        return false;
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and takes 16. The padding keeps the
    // buffer's zeros.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    std::vector<std::uint8_t> bytes(offset + rowBytes * height, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The size field stays 0, which every reader accepts for uncompressed pictures.
    PutU32Le(bytes, 10, offset);
    PutU32Le(bytes, 14, kInfoHeaderSize);
    PutU32Le(bytes, 18, static_cast<std::uint32_t>(width));
    // A positive height declares the rows as bottom-up, which the target address below must match.
    PutU32Le(bytes, 22, static_cast<std::uint32_t>(height));
    // One colour plane, then 24 bits a pixel.
    PutU16Le(bytes, 26, 1);
    PutU16Le(bytes, 28, 24);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = rgb.data() + static_cast<std::size_t>(row) * width * 3;
        // With height 3, source row 0 lands in file row 2.
        std::uint8_t* target = bytes.data() + offset + rowBytes * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing comes first in the condition, so it also happens after a short write. Buffered data
    // may only reach the disk here, so a full disk can show up as a failed close; release() keeps
    // the pointer from closing the file again.
    return std::fclose(file.release()) == 0 && written;
}
