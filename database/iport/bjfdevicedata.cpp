// bjfdevicedata.cpp — the DALI gateway: settings bytes, answer checksums and the scan of its address table.
#include "database/iport/bjfdevicedata.h"

#include <algorithm>
#include <bit>

#include "common/ownsegment.h"

namespace {

// Keeps a DALI gateway's 13 settings bytes in the first image block and steers the dialogue that
// reads them and scans the address table. HandleAnswer picks a branch by an answer's kind and
// first bytes, updates the table, and often sends the next telegram, so the answers themselves
// drive the work. A scan runs in order: the start clears the table, the count arrives, address
// chunks fill and sort the rows, and details are then asked for row by row. Progress lives in
// scanFlags, addressCount and currentRow.
constexpr std::size_t kDataBytes = 13;

}  // namespace

IPortFlashDeviceBJFData::IPortFlashDeviceBJFData() : IPortFlashDeviceData(178, 1)
{
    // The fresh image thus holds the same bytes that GetExtSettings gives as defaults.
    std::ranges::fill(blocks.front().data, std::uint8_t{0xFF});
}

void IPortFlashDeviceBJFData::AttachToModule(int segment, int module)
{
    segmentId = segment;
    moduleId = module;
    // Segment 0 passes as reachable, like the own segment's number.
    if (segment != 0 && segment != OwnSegmentId())
        state |= DeviceState::kUnreachable;
}

bool IPortFlashDeviceBJFData::GetExtSettings(bool defaults, IPortExtSettingsRecord& out)
{
    out = IPortExtSettingsRecord{};
    if (defaults)
        std::fill_n(out.bytes.begin(), kDataBytes, std::uint8_t{0xFF});
    else
        std::copy_n(blocks.front().data.begin(), kDataBytes, out.bytes.begin());
    return true;
}

bool IPortFlashDeviceBJFData::SetExtSettings(const IPortExtSettingsRecord& record)
{
    // Bytes of the record beyond the first 13 are ignored, and the block is marked even if nothing
    // differs.
    std::copy_n(record.bytes.begin(), kDataBytes, blocks.front().data.begin());
    MarkBlockChanged(0);
    return true;
}

void IPortFlashDeviceBJFData::ResetTable()
{
    // -1 means that no count has come yet; KnownRows turns it into 0, so searches and sorting
    // touch no row.
    addressCount = -1;
    currentRow = -1;
    rows.fill(Row{});
}

// The sum starts at 0xFF; each byte is XORed in and the result rotated left by one, which makes
// the order of the bytes matter. A first byte of 0x01 gives 0xFE, rotated 0xFD; a following 0x00
// gives 0xFB.
bool IPortFlashDeviceBJFData::AnswerChecksum(std::span<const std::uint8_t, 14> answer)
{
    std::uint8_t sum = 0xFF;
    for (std::size_t i = 0; i < 13; ++i)
        sum = std::rotl(static_cast<std::uint8_t>(sum ^ answer[i]), 1);
    return sum == answer[13];
}

int IPortFlashDeviceBJFData::KnownRows() const
{
    // The count comes from one byte and can reach 255, while the table ends at 64 rows.
    return std::clamp(addressCount, 0, kRows);
}

void IPortFlashDeviceBJFData::Acknowledge()
{
    TransferLink().SendDaliTunnelFixedRequest(segmentId, moduleId);
}

void IPortFlashDeviceBJFData::AskForDetails(std::uint8_t address)
{
    const std::array<std::uint8_t, 5> request{0, address, 0xFF, 0, 0};
    TransferLink().SendDaliTunnelData(segmentId, moduleId, 1, request);
}

void IPortFlashDeviceBJFData::TakeAddressChunk(std::span<const std::uint8_t, 14> b)
{
    // Byte 1 numbers the chunk and bytes 2 to 12 hold its addresses: chunk 2 starts at row 22.
    // With a count of 25 it fills rows 22 to 24 and stops at row 25.
    const int first = b[1] * kChunk;
    bool complete = false;
    for (int i = 0; i < kChunk; ++i) {
        const int row = first + i;
        if (row >= addressCount) {
            complete = true;
            break;
        }
        if (row < kRows)
            rows[static_cast<std::size_t>(row)].address = b[static_cast<std::size_t>(2 + i)];
    }
    // A chunk that ends exactly at the count never reaches the break above: with 22 addresses,
    // chunk 1 fills rows 11 to 21 and completes the list here.
    if (first + kChunk >= addressCount)
        complete = true;
    if (complete) {
        // Only the known rows are sorted; the details are then asked for from the lowest address
        // upwards.
        std::sort(rows.begin(), rows.begin() + KnownRows(), [](const Row& x, const Row& y) { return x.address < y.address; });
        scanFlags |= kListComplete;
    }
    Acknowledge();
    if (complete)
        AskForDetails(rows[0].address);
}

std::uint32_t IPortFlashDeviceBJFData::HandleAnswer(std::span<const std::uint8_t> answer, int kind)
{
    // Short answers are padded with zeros and long ones cut, so the fixed indexes below stay
    // within 14 bytes.
    std::array<std::uint8_t, 14> b{};
    std::copy_n(answer.begin(), std::min(answer.size(), b.size()), b.begin());
    IPortTransferLink& link = TransferLink();
    std::uint32_t result = 0;
    if (kind == 2 && b[0] == 1) {
        if (b[1] == 8 && (scanFlags & kScanRunning)) {
            link.SendDaliTunnelCommand(segmentId, moduleId, 2, 2, true);
        } else if (b[1] == 0x55) {
            ImageBlock& block = blocks.front();
            if (block.flags & BlockFlag::kToWrite)
                block.flags = static_cast<std::uint16_t>((block.flags & ~BlockFlag::kToWrite) | BlockFlag::kWritten);
            if (block.flags & BlockFlag::kToRead)
                block.flags = static_cast<std::uint16_t>((block.flags & ~BlockFlag::kToRead) | BlockFlag::kReceived);
        }
    } else if (kind == 2 && b[0] == 2) {
        if (b[1] == 6) {
            // The details of one row have ended; without a current row, a late group answer
            // changes nothing.
            currentRow = -1;
            Acknowledge();
            // A row is open while its maximum is 0xFF. Received details store a nibble of at most
            // 15, so a finished row is never picked again, and a row whose details failed to
            // arrive is asked for once more.
            const auto open = std::find_if(rows.begin(), rows.begin() + KnownRows(), [](const Row& r) { return r.maximum == 0xFF; });
            if (open != rows.begin() + KnownRows()) {
                AskForDetails(open->address);
            } else {
                scanFlags |= kRowsComplete;
                result = callerValue;
            }
        } else if (b[1] == 7) {
            scanFlags |= kScanStopped;
            Acknowledge();
            link.SendDaliTunnelCommand(segmentId, moduleId, 2, 5, true);
        }
    } else if (kind == 6 && b[0] == 0) {
        if (b[1] == 0) {
            Acknowledge();
            const std::array<std::uint8_t, 5> request{0x0A, 0xFF, 0, 0, 0};
            link.SendDaliTunnelData(segmentId, moduleId, 1, request);
        } else if (b[1] == 1) {
            Acknowledge();
            link.SendDaliTunnelCommand(segmentId, moduleId, 0, 5, true);
        }
    } else if (kind == 6 && b[0] == 1) {
        if (b[1] == 12 && b[2] == 3) {
            Acknowledge();
            scanFlags = (scanFlags & ~kScanEnds) | kScanRunning;
            ResetTable();
            link.SendDaliTunnelCommand(segmentId, moduleId, 2, 2, true);
        } else if (b[1] == 14) {
            addressCount = b[2];
            scanFlags |= kCountKnown;
            Acknowledge();
        }
    } else if (kind == 14 && (b[0] == 1 || b[0] == 2)) {
        // A wrong checksum changes nothing and asks the gateway to send again.
        if (!AnswerChecksum(b)) {
            link.SendDaliTunnelCommand(segmentId, moduleId, 1, 2, true);
        } else if (b[0] == 2) {
            // TakeAddressChunk sends its own acknowledgement, so none follows here.
            TakeAddressChunk(b);
        } else {
            if (b[1] == 0) {
                // Part 0 names the address and selects the row; part 2 carries groups for the
                // selected row, so it counts only after part 0. An unknown address deselects the
                // row.
                const auto row = std::find_if(rows.begin(), rows.begin() + KnownRows(), [&](const Row& r) { return r.address == b[2]; });
                currentRow = row != rows.begin() + KnownRows() ? static_cast<int>(row - rows.begin()) : -1;
                if (currentRow >= 0) {
                    // One byte holds both nibbles: 0x3A gives value 3 and maximum 10.
                    row->value = b[11] >> 4;
                    row->maximum = b[11] & 0xF;
                }
            } else if (b[1] == 2 && currentRow >= 0) {
                // The low byte comes first: 0x01 and 0x80 give the mask 0x8001.
                rows[static_cast<std::size_t>(currentRow)].groups = static_cast<std::uint16_t>(b[6] | b[7] << 8);
            }
            Acknowledge();
        }
    } else if (kind == 14 && b[0] == 3) {
        // The settings arrive in two answers, bytes 0 to 4 here and bytes 5 to 12 with first byte
        // 5.
        std::copy_n(b.begin() + 1, 5, blocks.front().data.begin());
        scanFlags |= kFirstBytes;
        Acknowledge();
    } else if (kind == 14 && b[0] == 5) {
        std::copy_n(b.begin() + 1, 8, blocks.front().data.begin() + 5);
        scanFlags |= kLastBytes;
        Acknowledge();
    }
    constexpr std::uint32_t kReadDone = kReadStarted | kFirstBytes | kLastBytes;
    // Both parts may come in either order, but they end the read only if one was started. Clearing
    // the three flags makes the next read wait for both parts again.
    if ((scanFlags & kReadDone) == kReadDone) {
        state = (state & ~DeviceState::kToRead) | DeviceState::kReadComplete | DeviceState::kDone;
        ImageBlock& block = blocks.front();
        block.flags = static_cast<std::uint16_t>((block.flags & ~BlockFlag::kToRead) | BlockFlag::kReceived);
        scanFlags &= ~kReadDone;
    }
    return result;
}
