// panelimage.cpp — random display key panel images for transfer tests.
#include "tests/support/panelimage.h"

#include <algorithm>

// Fills every display page and then the extended block, with all draws taken from the caller's
// generator, so adding or reordering a draw changes what a fixed seed produces from there on.
void RandomisePanel(IPortFlashBlockDeviceWKxBData& panel, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    for (int page = 0; page < IPortFlashBlockDeviceWKxBData::kPages; ++page) {
        IPortPageRecord record;
        // The length may be 0, which leaves the page as a fresh record; the longest text covers
        // bytes 92 to 553.
        const int length = std::uniform_int_distribution<int>(0, 462)(random);
        for (int i = 0; i < length; ++i)
            record[static_cast<std::size_t>(92 + i)] = static_cast<std::uint8_t>(byte(random) % 8 == 0 ? 0 : 'a' + byte(random) % 26);
        panel.SetDisplayPage(page, record);
    }
    IPortExtendedBlockRecord ext;
    ext[1] = static_cast<std::uint8_t>(byte(random));
    // A draw of 0 clears the whole 768-byte part, and one of 768 or more leaves no zero in it.
    const int zeroFrom = std::uniform_int_distribution<int>(0, 800)(random);
    for (int i = 0; i < 768; ++i)
        ext[static_cast<std::size_t>(295 + i)] = i >= zeroFrom ? 0 : static_cast<std::uint8_t>(1 + byte(random) % 200);
    for (std::size_t at : {std::size_t{1067}, std::size_t{2031}}) {
        const int bytes = at == 1067 ? 960 : 96;
        const int runs = std::uniform_int_distribution<int>(0, 60)(random);
        for (int r = 0; r < runs; ++r) {
            const int from = std::uniform_int_distribution<int>(0, bytes - 1)(random);
            // The end is exclusive and cut at the area's size: from 90 with 20 more stops at 96 in
            // the smaller area.
            const int to = std::min(bytes, from + std::uniform_int_distribution<int>(1, 20)(random));
            std::fill(ext.bytes.begin() + static_cast<std::ptrdiff_t>(at) + from, ext.bytes.begin() + static_cast<std::ptrdiff_t>(at) + to, std::uint8_t{0xFF});
        }
    }
    panel.SetExtendedBlock(ext);
}

