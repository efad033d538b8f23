// iportdevicesim.cpp — the simulated I-Port device: request streams in, answer records out.
#include "protocol/commandcodes.h"
#include "tests/sim/iportdevicesim.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "database/iport/flashtransferjob.h"
#include "protocol/crc.h"
#include "tests/support/iportlinkfake.h"

namespace {


}  // namespace

// Plays one module with a flash device. Take recognises an open, a record of a request stream or a
// request to repeat a record, and gathers stream records in stream_. Once the stream is complete,
// Serve hands it to ServeTransferStream, which checks the CRC bytes and works on the memory, and
// then answers with an acknowledgement or the records read. Those records stay in lastAnswers_ for
// later repeats. Broken expectations are reported through gtest.
SimIPortDevice::SimIPortDevice(std::uint8_t deviceType, std::uint8_t moduleId, std::uint8_t segmentByte,
                               std::uint8_t ownId)
    : type_(deviceType), moduleId_(moduleId), segmentByte_(segmentByte), ownId_(ownId)
{
}

Telegram SimIPortDevice::Answer(std::uint8_t lengthBits, std::span<const std::uint8_t> data) const
{
    Telegram t;
    t.bytes[0] = moduleId_;
    // The target segment flag is set only for a nonzero segment byte, so the flag and byte 3
    // agree.
    t.bytes[1] = static_cast<std::uint8_t>(lengthBits | (segmentByte_ != 0 ? kHeaderTargetSegment : 0));
    t.bytes[3] = segmentByte_;
    t.bytes[4] = ownId_;
    t.bytes[5] = Command::kDeviceBlock;
    std::copy(data.begin(), data.end(), t.bytes.begin() + 6);
    return t;
}

Telegram SimIPortDevice::Answer20(const TransferRecord& record) const
{
    return Answer(kLengthBits20, record);
}

Telegram SimIPortDevice::Acknowledgement(std::uint8_t code) const
{
    const std::uint8_t data[] = {code};
    return Answer(kLengthBits8, data);
}

std::vector<Telegram> SimIPortDevice::Take(const Telegram& request)
{
    std::vector<Telegram> answers;
    if (request.bytes[4] != moduleId_ || request.bytes[5] != Command::kDeviceBlock)
        return answers;
    TransferRecord r{};
    std::copy_n(request.bytes.begin() + 6, r.size(), r.begin());
    if (r[0] == 0x03 && r[1] == 0x01) {
        EXPECT_EQ(r[7], type_) << "the open names the device type";
        // Open answer: the device type, firmware version 2.1, no time stamp.
        TransferRecord open{0x04, type_, 0, 0, 0x01, 0x02};
        open[7] = type_;
        open[10] = openAnswerByte10;
        answers.push_back(Answer20(open));
    } else if (r[0] >= FlashTransferJob::kFirstRecord) {
        // The record number fixes the place in the stream: kFirstRecord is offset 0, the next
        // record kPayload, the one after it 2 * kPayload. A repeated or skipped record therefore
        // misses the current size below.
        const std::size_t at = static_cast<std::size_t>(r[0] - FlashTransferJob::kFirstRecord) * FlashTransferJob::kPayload;
        if (at == 0)
            stream_.clear();
        if (at != stream_.size())
            return answers;   // a record out of order: the transfer asks again
        stream_.insert(stream_.end(), r.begin() + 1, r.end());
        if (stream_.size() >= 4) {
            const int width = stream_[0];
            const int blocks = stream_[1];
            const int dataLength = stream_[2] | stream_[3] << 8;
            // Four header bytes, then an address and a length byte for each block, then the data:
            // width 2, 3 blocks and 5 data bytes give 4 + 3 * 3 + 5 = 18. Records are appended
            // whole, so the stream may end up longer than this.
            const int content = 4 + blocks * (width + 1) + dataLength;
            if (static_cast<int>(stream_.size()) >= content + CrcByteCount(content))
                Serve(answers);
        }
    } else if (r[0] == 0x00 && r[1] == 0x02) {
        // A number below kFirstRecord turns into a huge unsigned value and fails the range test,
        // so it gets no answer.
        const std::size_t k = static_cast<std::size_t>(r[2] - FlashTransferJob::kFirstRecord);
        if (k < lastAnswers_.size())
            answers.push_back(Answer20(lastAnswers_[k]));
    }
    return answers;
}

// Works in two passes: the first checks and strips the CRC bytes, the second walks the block table
// in the plain bytes. The stream must hold at least its 4 header bytes.
bool ServeTransferStream(std::span<const std::uint8_t> stream, std::map<std::uint32_t, std::uint8_t>& memory,
                         std::vector<std::uint8_t>& read)
{
    const int width = stream[0];
    const int blocks = stream[1];
    const int dataLength = stream[2] | stream[3] << 8;
    const int content = 4 + blocks * (width + 1) + dataLength;
    if (static_cast<int>(stream.size()) < content + CrcByteCount(content)) {
        ADD_FAILURE() << "a stream shorter than its block table";
        return false;
    }
    std::vector<std::uint8_t> plain;
    for (int start = 0; start < content; start += FlashTransferJob::kCrcSpan) {
        const int chunk = std::min(FlashTransferJob::kCrcSpan, content - start);
        // One CRC byte follows each span, so a span lies as many bytes further on as there are
        // spans before it: the third starts at 2 * kCrcSpan + 2.
        const auto bytes = stream.subspan(static_cast<std::size_t>(start + start / FlashTransferJob::kCrcSpan),
                                          static_cast<std::size_t>(chunk));
        EXPECT_EQ(stream[static_cast<std::size_t>(start + start / FlashTransferJob::kCrcSpan + chunk)], ComputeCrc8(bytes));
        plain.insert(plain.end(), bytes.begin(), bytes.end());
    }
    // Write data lies behind the block table in block order, so this one index runs on across all
    // blocks.
    std::size_t data = 4 + static_cast<std::size_t>(blocks * (width + 1));
    for (int b = 0; b < blocks; ++b) {
        const std::size_t at = 4 + static_cast<std::size_t>(b * (width + 1));
        std::uint32_t address = 0;
        // The address is stored low byte first: 0x34, 0x12 with width 2 gives 0x1234.
        for (int i = 0; i < width; ++i)
            address |= static_cast<std::uint32_t>(plain[at + static_cast<std::size_t>(i)]) << (8 * i);
        const int length = plain[at + static_cast<std::size_t>(width)];
        for (int i = 0; i < length; ++i) {
            const std::uint32_t a = address + static_cast<std::uint32_t>(i);
            // A data length of 0 marks a read, where the block lengths say how much to fetch.
            if (dataLength > 0) {
                memory[a] = plain[data++];
            } else {
                EXPECT_TRUE(memory.contains(a)) << "a read beyond the device's memory at " << a;
                read.push_back(memory[a]);
            }
        }
    }
    return dataLength > 0;
}

void SimIPortDevice::Serve(std::vector<Telegram>& answers)
{
    std::vector<std::uint8_t> read;
    const bool write = ServeTransferStream(stream_, memory, read);
    stream_.clear();
    if (write) {
        ++writtenStreams_;
        answers.push_back(Acknowledgement(1));
        return;
    }
    // Replaced only by a read; a write returns above and leaves the earlier records available for
    // repeats.
    lastAnswers_ = AnswerRecords(read);
    for (const TransferRecord& record : lastAnswers_)
        answers.push_back(Answer20(record));
}
