// iportlinkfake.cpp — answer records of a simulated flash device.
#include "tests/support/iportlinkfake.h"

#include <algorithm>

#include "protocol/crc.h"

// Builds the records in two passes: a CRC-8 goes after each chunk of up to 129 bytes, then the
// whole stream is cut into pieces of 13 bytes, each behind a number byte.
std::vector<TransferRecord> AnswerRecords(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> payload;
    for (std::size_t start = 0; start < data.size(); start += 129) {
        const auto chunk = data.subspan(start, std::min<std::size_t>(129, data.size() - start));
        payload.insert(payload.end(), chunk.begin(), chunk.end());
        payload.push_back(ComputeCrc8(chunk));
    }
    std::vector<TransferRecord> records;
    // 130 data bytes give 132 payload bytes with their two CRCs, so 11 records numbered 5 to 15;
    // the last holds 2 bytes, followed by zeros.
    for (std::size_t at = 0; at < payload.size(); at += 13) {
        TransferRecord record{};
        record[0] = static_cast<std::uint8_t>(5 + records.size());
        std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(13, payload.size() - at), record.begin() + 1);
        records.push_back(record);
    }
    return records;
}
