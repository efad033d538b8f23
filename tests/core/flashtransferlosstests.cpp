// flashtransferlosstests.cpp — device transfers over a lossy bus: lost, repeated and reordered answers, bursts, time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "common/errorpost.h"
#include "database/iport/displaykeypanel.h"
#include "database/iport/dkqdevicedata.h"
#include "database/iport/iportdevicedata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/iport/nwxdevicedata.h"
#include "database/iport/transferslot.h"
#include "database/iport/iportdevicefactory.h"
#include "protocol/crc.h"
#include "tests/sim/iportdevicesim.h"
#include "tests/support/iportlinkfake.h"
#include "tests/support/panelimage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using FlashDevice = IPortFlashDeviceData;

#if defined(__SANITIZE_THREAD__)
constexpr int kRounds = 300;   // the thread checker slows this single-threaded drive tenfold
#else
constexpr int kRounds = 3000;
#endif

// What the far end sends back: a numbered answer record, or the module's acknowledgement of a
// write step.
struct LossAnswer {
    bool acknowledge = false;
    TransferRecord record{};
};

// The far end of a transfer: the device's memory, answering the request streams sent to it.
class FarDevice {
public:
    std::map<std::uint32_t, std::uint8_t> memory;

    // Takes the records sent since the last call and returns what the device answers.
    std::vector<LossAnswer> Take(const std::vector<SentRecord>& sent)
    {
        std::vector<LossAnswer> answers;
        for (; seen_ < sent.size(); ++seen_) {
            const SentRecord& s = sent[seen_];
            const TransferRecord& r = s.record;
            if (r[0] >= 5 && (s.step == 5 || s.step == 7 || s.step == 8)) {
                if (r[0] == 5)
                    stream_.clear();
                EXPECT_EQ(static_cast<std::size_t>(r[0] - 5) * 13, stream_.size()) << "stream records in order";
                stream_.insert(stream_.end(), r.begin() + 1, r.end());
                if (s.step != 5)
                    Serve(answers);
            } else if (r[0] == 0 && r[1] == 0x02) {
                const std::size_t k = static_cast<std::size_t>(r[2] - 5);
                if (k < lastAnswers_.size())
                    answers.push_back({false, lastAnswers_[k]});
            }
        }
        return answers;
    }

private:
    void Serve(std::vector<LossAnswer>& answers)
    {
        Bytes read;
        if (ServeTransferStream(stream_, memory, read)) {
            answers.push_back({true, {}});
            return;
        }
        lastAnswers_ = AnswerRecords(read);
        for (const TransferRecord& record : lastAnswers_)
            answers.push_back({false, record});
    }

private:
    std::size_t seen_ = 0;
    Bytes stream_;
    std::vector<TransferRecord> lastAnswers_;
};

// Loses, repeats or moves 15 % of the answer records; a write's acknowledgement is only lost
// (the request queue drops a second one as unwanted).
std::vector<LossAnswer> Disturb(const std::vector<LossAnswer>& in, std::mt19937& random)
{
    std::vector<LossAnswer> out;
    std::vector<LossAnswer> moved;
    for (const LossAnswer& a : in) {
        const unsigned roll = random() % 100;
        if (roll < 5)
            continue;
        if (roll >= 15 || a.acknowledge) {
            out.push_back(a);
        } else if (roll < 10) {
            out.push_back(a);
            out.push_back(a);
        } else {
            moved.push_back(a);
        }
    }
    for (const LossAnswer& a : moved)
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(random() % (out.size() + 1)), a);
    return out;
}

enum class Ending { Done, Error, Hung };

// Drives one bound transfer as the module's bookkeeping does: every answer first puts the slot
// to waiting, and the next step is composed after each answer or only after the whole burst.
// When nothing comes back, an answer time-out passes on the bus side's clock.
Ending Drive(FlashDevice& device, TransferSlot& slot, FarDevice& far, RecordingLink& link, std::mt19937& random)
{
    Clock::time_point now{};
    int silent = 0;
    for (int round = 0; round < 3000; ++round) {
        if (slot.kind == SlotState::kFinished)
            return (device.state & DeviceState::kFailed) ? Ending::Error : Ending::Done;
        const std::vector<LossAnswer> burst = Disturb(far.Take(link.sent), random);
        if (burst.empty()) {
            EXPECT_LE(++silent, FlashDevice::kSilentTimeouts + 1) << "no progress, yet the transfer goes on";
            now += FlashDevice::kTransferAnswerTimeout;
            if (device.WatchTransfer(now)) {
                EXPECT_EQ(slot.kind, SlotState::kFinished);
                return Ending::Error;
            }
            continue;
        }
        silent = 0;
        const bool composeEach = random() % 2 == 0;
        for (const LossAnswer& a : burst) {
            if (slot.kind == SlotState::kFinished)
                break;
            slot.kind = SlotState::kWaiting;
            if (a.acknowledge)
                device.MarkTransferredBlocks();
            else
                device.HandleTransferAnswer(a.record);
            if (composeEach && slot.kind >= SlotState::kStartRead)
                device.ComposeTransfer(nullptr);
        }
        if (!composeEach && slot.kind >= SlotState::kStartRead && slot.kind != SlotState::kFinished)
            device.ComposeTransfer(nullptr);
        device.WatchTransfer(now);
    }
    return Ending::Hung;
}

std::unique_ptr<FlashDevice> MakeDevice(std::uint8_t type)
{
    std::unique_ptr<IPortDeviceData> made = CreateIPortDevice(type);
    if (!dynamic_cast<FlashDevice*>(made.get()))
        return nullptr;
    return std::unique_ptr<FlashDevice>(static_cast<FlashDevice*>(made.release()));
}

// Display panels, plain flash devices, the radio gateway and the DKQ, each with a real image.
std::unique_ptr<FlashDevice> MakeImage(std::uint8_t type, std::mt19937& random)
{
    std::unique_ptr<FlashDevice> device = MakeDevice(type);
    if (!device)
        return nullptr;
    if (auto* panel = dynamic_cast<IPortFlashBlockDeviceWKxBData*>(device.get())) {
        RandomisePanel(*panel, random);
        return device;
    }
    for (ImageBlock& block : device->blocks)
        for (std::uint8_t& b : block.data)
            b = static_cast<std::uint8_t>(random());
    if (auto* nwx = dynamic_cast<IPortFlashBlockDeviceNWXData*>(device.get())) {
        nwx->usedEntries = static_cast<std::uint8_t>(random() % 32);
        // The channel table's length follows from the entries, and a read admits the table in
        // the step that reads the entries, before they are in: these images leave it unused.
        for (int entry = 1; entry <= IPortFlashBlockDeviceNWXData::kEntries; ++entry)
            for (const std::size_t at : {13u, 18u, 23u, 28u, 33u})
                device->blocks[static_cast<std::size_t>(entry)].data[at + 1] = 0xFF;
    }
    return device;
}

void ExpectSameBlocks(FlashDevice& got, FlashDevice& image, bool onlyReceived)
{
    for (std::size_t i = 0; i < got.blocks.size(); ++i) {
        if (onlyReceived && !(got.blocks[i].flags & BlockFlag::kReceived))
            continue;
        const int length = image.GetBlockLength(static_cast<int>(i));
        ASSERT_TRUE(std::equal(got.blocks[i].data.begin(), got.blocks[i].data.begin() + length, image.blocks[i].data.begin()))
            << "block " << i;
    }
}

// Thousands of reads and writes of real images through a bus that loses, repeats and reorders
// answers: each ends done with the exact image, or as an error within its time bound; none
// hangs and no wrong byte is taken.
TEST(LossyTransfer, EveryTransferEndsAndTakesOnlyRightBytes)
{
    RecordingLink link;
    std::mt19937 random(20261214);
    // Panels, the radio gateway, the DKQ and every plain flash device that moves its data in blocks.
    std::vector<std::uint8_t> types = {64, 76, 5, 78};
    for (const std::uint8_t type : {6, 16, 20, 26, 29, 31, 33, 54, 56, 57, 68}) {
        const std::unique_ptr<FlashDevice> device = MakeDevice(type);
        if (device && device->fragmentCount == 0 && device->dataLength > 0)
            types.push_back(type);
    }
    ASSERT_GE(types.size(), 6u);
    std::map<std::uint8_t, int> done;
    int errors = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::uint8_t type = types[static_cast<std::size_t>(round) % types.size()];
        SCOPED_TRACE(testing::Message() << "round " << round << " type " << int(type));
        const std::unique_ptr<FlashDevice> image = MakeImage(type, random);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->fragmentCount, 0);

        // Read the image out of a device that holds it.
        FarDevice far;
        for (const ImageBlock& block : image->blocks)
            for (std::size_t i = 0; i < block.data.size(); ++i)
                far.memory[block.address + static_cast<std::uint32_t>(i)] = block.data[i];
        link.sent.clear();
        const std::unique_ptr<FlashDevice> reader = MakeDevice(type);
        if (auto* nwx = dynamic_cast<IPortFlashBlockDeviceNWXData*>(reader.get()))
            nwx->usedEntries = dynamic_cast<IPortFlashBlockDeviceNWXData&>(*image).usedEntries;
        reader->MarkForRead();
        TransferSlot readSlot{5, 20, 0, SlotState::kStartRead, 0, 0};
        reader->StartTransfer(&readSlot);
        reader->ComposeTransfer(nullptr);
        readSlot.kind = SlotState::kReadFirst;   // the device answered the open
        reader->ComposeTransfer(nullptr);
        const Ending read = Drive(*reader, readSlot, far, link, random);
        ASSERT_NE(read, Ending::Hung);
        if (read == Ending::Done) {
            ASSERT_EQ(reader->GetReadState(), 1);
            ++done[type];
        } else {
            ++errors;
        }
        ExpectSameBlocks(*reader, *image, read == Ending::Error);

        // Write the image into a device that holds zeros.
        FarDevice target;
        link.sent.clear();
        image->MarkForWrite();
        TransferSlot writeSlot{5, 20, 0, SlotState::kStartWrite, 0, 0};
        image->BindTransferSlot(&writeSlot);
        std::vector<std::size_t> toWrite;
        for (std::size_t i = 0; i < image->blocks.size(); ++i)
            if (!(image->blocks[i].flags & BlockFlag::kWritten) && image->GetBlockLength(static_cast<int>(i)) > 0)
                toWrite.push_back(i);
        image->ComposeTransfer(nullptr);
        writeSlot.kind = SlotState::kWriteBlocks;
        image->ComposeTransfer(nullptr);
        const Ending write = Drive(*image, writeSlot, target, link, random);
        ASSERT_NE(write, Ending::Hung);
        for (const ImageBlock& block : image->blocks) {
            for (std::size_t i = 0; i < block.data.size(); ++i) {
                const auto at = target.memory.find(block.address + static_cast<std::uint32_t>(i));
                if (at != target.memory.end()) {
                    ASSERT_EQ(at->second, block.data[i]) << "a wrong byte written at " << at->first;
                }
            }
        }
        if (write == Ending::Done) {
            for (const std::size_t i : toWrite) {
                const ImageBlock& block = image->blocks[i];
                const int length = image->GetBlockLength(static_cast<int>(i));
                for (int b = 0; b < length; ++b)
                    ASSERT_TRUE(target.memory.contains(block.address + static_cast<std::uint32_t>(b))) << "block " << i << " never reached the device";
            }
        }
        if (write == Ending::Done)
            EXPECT_EQ(image->GetWriteState(), 1);
        else
            ++errors;
    }
    // The losses are heavy but answered by repeats, repairs and resends: errors stay rare.
    EXPECT_LT(errors, kRounds / 50);
    for (const std::uint8_t type : types)
        EXPECT_GT(done[type], 0) << int(type);
    DrainErrorMessages([](const std::string&) {});
}

// The answers of one burst all reach the device before the step is composed again: a later
// answer must not wipe the repeat request an earlier one called for.
TEST(LossyTransfer, ABurstKeepsTheRepeatRequestItCalledFor)
{
    RecordingLink link;
    IPortFlashBlockDeviceDKQData device;
    FarDevice far;
    Bytes memory(device.blocks[0].data.size());
    for (std::size_t i = 0; i < memory.size(); ++i)
        far.memory[device.blocks[0].address + static_cast<std::uint32_t>(i)] = memory[i] = static_cast<std::uint8_t>(i * 13 + 1);
    device.MarkForRead();
    TransferSlot slot{5, 20, 0, SlotState::kReadFirst, 0, 0};
    device.StartTransfer(&slot);
    device.ComposeTransfer(nullptr);
    const std::vector<LossAnswer> answers = far.Take(link.sent);
    ASSERT_GE(answers.size(), 11u);
    for (const LossAnswer& a : answers) {
        if (a.record[0] == 14)
            continue;
        slot.kind = SlotState::kWaiting;   // as the bookkeeping does before each answer
        device.HandleTransferAnswer(a.record);
    }
    EXPECT_EQ(slot.kind, SlotState::kAskMissing);
    const std::size_t before = link.sent.size();
    device.ComposeTransfer(nullptr);
    ASSERT_EQ(link.sent.size(), before + 1);
    EXPECT_EQ(link.sent.back().record, (TransferRecord{0x00, 0x02, 14}));
    const std::vector<LossAnswer> repeat = far.Take(link.sent);
    ASSERT_EQ(repeat.size(), 1u);
    device.HandleTransferAnswer(repeat[0].record);
    EXPECT_EQ(slot.kind, SlotState::kAnswersIn);
    device.ComposeTransfer(nullptr);
    EXPECT_EQ(slot.kind, SlotState::kFinished);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), device.blocks[0].data.begin()));
}

// A device that never answers: nudged every answer time-out, then ended as failed and reported once.
TEST(LossyTransfer, ASilentDeviceEndsAsAnErrorReportedOnce)
{
    RecordingLink link;
    DrainErrorMessages([](const std::string&) {});
    IPortFlashBlockDeviceDKQData device;
    device.MarkForRead();
    TransferSlot slot{5, 20, 0, SlotState::kReadFirst, 0, 0};
    device.StartTransfer(&slot);
    device.state |= DeviceState::kReadRunning;
    device.ComposeTransfer(nullptr);
    const std::size_t request = link.sent.size();
    Clock::time_point now{};
    int endings = 0;
    int ticks = 0;
    for (; ticks < 20 && slot.kind != SlotState::kFinished; ++ticks) {
        now += FlashDevice::kTransferAnswerTimeout;
        endings += device.WatchTransfer(now);
    }
    EXPECT_EQ(endings, 1);
    EXPECT_LE(ticks, FlashDevice::kSilentTimeouts + 1);
    EXPECT_EQ(slot.kind, SlotState::kFinished);
    EXPECT_TRUE(device.state & DeviceState::kFailed);
    EXPECT_TRUE(device.blocks[0].flags & BlockFlag::kAborted);
    EXPECT_EQ(link.sent.back().record[1], 0xFF) << "the close is sent";
    EXPECT_GE(link.sent.size(), request * 3) << "the request was sent again before giving up";
    for (int more = 0; more < 5; ++more)
        EXPECT_FALSE(device.WatchTransfer(now += FlashDevice::kTransferAnswerTimeout));
    EXPECT_EQ(DrainErrorMessages([](const std::string&) {}), 1);
}

}  // namespace
