// iportdevicebustests.cpp — a display key panel image written to a simulated device through the
// installed transfer link and the request queue, and read back.
#include <gtest/gtest.h>

#include <random>

#include "buscommunication/iportbuilders.h"
#include "buscommunication/requestqueue.h"
#include "common/errorpost.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/iport/displaykeypanel.h"
#include "database/modelbusoperations.h"
#include "database/modellivevalues.h"
#include "database/iport/nwxdevicedata.h"
#include "tests/sim/iportdevicesim.h"
#include "tests/support/panelimage.h"
#include "tests/support/queuepump.h"
#include "tests/support/testmodules.h"

namespace {

constexpr int kDeviceBusSegment = 5;   // the own segment
// Two modules keep the two images apart: module 20 writes its panel, and module 21 starts from a
// new one and has to get everything from the device.
constexpr int kWriter = 20;
constexpr int kReader = 21;
constexpr std::uint8_t kPanelType = 76;

// The model and the queue are reached through references and outlive a test, so both ends of the
// fixture clear them. In a test, Pump moves each telegram from the queue to the simulated device
// and feeds the answers back to the queue and to the transfer.
class IPortDeviceBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().vekPlusId = 1;
        model_.Clear();
        model_.SetOwnSegment(kDeviceBusSegment);
        model_.CreateSegment(kDeviceBusSegment, 255);
        queue_.Clear();
        queue_.SetPerSegmentMode(false);
        // The queue takes its time from the fake clock, so its waits pass with the pump's ticks
        // instead of real time.
        queue_.SetClock(clock_.AsClock());
    }
    void TearDown() override
    {
        queue_.Clear();
        // The fake clock dies with the fixture, so the queue must let go of it first.
        queue_.SetClock({});
        model_.Clear();
        // Messages left by this test are thrown away so that the next one does not find them.
        DrainErrorMessages([](const std::string&) {});
    }

    IPortFlashBlockDeviceWKxBData& AddPanel(int id)
    {
        // The cast to a reference throws if the factory made another kind for this type, so a
        // wrong device stops the test at once.
        return dynamic_cast<IPortFlashBlockDeviceWKxBData&>(AddDevice(id, kPanelType));
    }
    IPortDeviceData& AddDevice(int id, std::uint8_t type)
    {
        model_.CreateModule(kDeviceBusSegment, id);
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kDeviceBusSegment, id);
        // No identification runs in these tests, so the identity and the flags that declare it
        // known are filled in by hand.
        m->identity.hardwareType = 20;
        m->identity.firmwareDate = 0x210101;
        m->flags |= ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded;
        m->SetIPortDevice(0, type);
        return *m->devices[0];
    }

    // The module's slot pointer is set while a transfer runs and null once it is released. The
    // lock is dropped on return, so Pump holds none while it continues the transfer.
    bool Running(int id)
    {
        auto lock = model_.Lock();
        return model_.GetModuleUnlocked(kDeviceBusSegment, id)->transferSlot != nullptr;
    }

    // Plays the session and the receive-processing thread until the module's transfer ends.
    void Pump(SimIPortDevice& device, int id)
    {
        QueuePump pump(queue_, clock_);
        // The bound turns a transfer that never ends into a failed expectation below instead of a
        // test that hangs.
        for (int round = 0; round < 20000 && Running(id); ++round) {
            const PickedTelegram picked = pump.Pick();
            // Three results carry a telegram to send. With any other there is nothing to send yet,
            // so time moves on and the transfer is called with an empty answer of kind 0, which
            // gives it the chance to go on by itself.
            if (picked.result != PickResult::kSend && picked.result != PickResult::kRepeat &&
                picked.result != PickResult::kRepeatNoEcho) {
                pump.Tick();
                ContinueTransfers(model_, kDeviceBusSegment, id, {}, 0);
                continue;
            }
            // The echo comes before the answers, as the sender hears its own telegram first on the
            // bus. One telegram may bring several answers, and each is handed on before the next.
            pump.Echo(picked);
            for (const Telegram& answer : device.Take(picked.telegram)) {
                pump.Answer(answer);
                // The payload begins at byte 6. The kind is also its size, 2 bytes with the short
                // length code and 14 otherwise, so the span below depends on this choice.
                const int kind = (answer.bytes[1] & kHeaderLengthMask) == kLengthBits8 ? 2 : 14;
                ContinueTransfers(model_, kDeviceBusSegment, id, std::span(answer.bytes).subspan(6, kind), kind);
            }
        }
        EXPECT_FALSE(Running(id)) << "the transfer ended within its bound";
    }

    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
    FakeClock clock_;
};

}  // namespace

TEST_F(IPortDeviceBus, APanelImageWrittenToTheDeviceReadsBackEqual)
{
    const TransferLimits limits(15, 5);
    // The handle has a name so that it lives to the end of the test; an unnamed result would be
    // destroyed at once.
    const IPortBusLinksHandle links = InstallIPortBusLinks();
    // A fixed seed gives the same image on each run, so a failure can be repeated.
    std::mt19937 random(126);
    IPortFlashBlockDeviceWKxBData& written = AddPanel(kWriter);
    {
        auto lock = model_.Lock();
        RandomisePanel(written, random);
        written.MarkForWrite();
    }
    SimIPortDevice device(kPanelType, kWriter, 0, 1);
    // The last argument chooses the direction: 3 writes and 2, used further down, reads.
    ASSERT_TRUE(StartDeviceTransfer(model_, kDeviceBusSegment, kWriter, 0, 3));
    Pump(device, kWriter);
    // Without this check a transfer that ended without sending a block could pass as a success.
    EXPECT_GT(device.WrittenStreams(), 0);
    {
        auto lock = model_.Lock();
        EXPECT_EQ(written.GetWriteState(), 1);
    }

    // A second module reads the same device: the same answers now come from module 21.
    IPortFlashBlockDeviceWKxBData& read = AddPanel(kReader);
    {
        auto lock = model_.Lock();
        read.MarkForRead();
    }
    SimIPortDevice again(kPanelType, kReader, 0, 1);
    again.memory = device.memory;
    ASSERT_TRUE(StartDeviceTransfer(model_, kDeviceBusSegment, kReader, 0, 2));
    Pump(again, kReader);
    auto lock = model_.Lock();
    EXPECT_EQ(read.GetReadState(), 1);
    ASSERT_EQ(read.blocks.size(), written.blocks.size());
    for (std::size_t i = 0; i < written.blocks.size(); ++i) {
        // The comparison covers the part of the block in use, since the bytes behind it need not
        // travel. The length comes from the written panel, so a read that stops too early is
        // noticed.
        const int length = written.GetBlockLength(static_cast<int>(i));
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::equal(written.blocks[i].data.begin(), written.blocks[i].data.begin() + length,
                               read.blocks[i].data.begin()));
    }
}

// The radio gateway's channel table is read with its entries: the table comes in as the device
// holds it, not empty because the entries that say how far it reaches were not in yet.
TEST_F(IPortDeviceBus, ARadioGatewaysChannelTableReadsBackAsTheDeviceHoldsIt)
{
    using Nwx = IPortFlashBlockDeviceNWXData;
    constexpr std::uint8_t kRadioType = 5;
    const TransferLimits limits(15, 5);
    const IPortBusLinksHandle links = InstallIPortBusLinks();
    auto& read = dynamic_cast<Nwx&>(AddDevice(kReader, kRadioType));
    SimIPortDevice device(kRadioType, kReader, 0, 1);
    // Neighbouring bytes differ by 7, so a table read from a shifted address does not match. This
    // fill must come before the addresses are placed, or it would overwrite them.
    for (std::uint32_t a = 0; a < Nwx::kChannelTableAddress + Nwx::kChannelTableLength; ++a)
        device.memory[a] = static_cast<std::uint8_t>(a * 7);
    // Entries 1 and 3 in use; entry 1 names two channels, entry 3 one reaching 60 bytes in.
    device.openAnswerByte10 = 0x0A;
    // The five entries of 35 bytes follow each other from address 16. Each holds five channel
    // addresses of two bytes, 5 bytes apart, the last at offset 33.
    constexpr std::uint32_t kEntryAt[] = {16, 51, 86, 121, 156};
    constexpr std::uint32_t kAddressBytes[] = {13, 18, 23, 28, 33};
    // A 0xFF in the high byte makes an address count as none. Without this the fill pattern would
    // pass for addresses and could change the table's length.
    for (const std::uint32_t entry : kEntryAt)
        for (const std::uint32_t at : kAddressBytes)
            device.memory[entry + at + 1] = 0xFF;
    // Addresses are stored low byte first. With the table at 336, offset 59 is address 395 or
    // 0x018B, stored as 0x8B, 0x01.
    const auto point = [&](std::uint32_t entry, int slot, std::uint32_t address) {
        device.memory[kEntryAt[entry] + kAddressBytes[slot]] = static_cast<std::uint8_t>(address & 0xFF);
        device.memory[kEntryAt[entry] + kAddressBytes[slot] + 1] = static_cast<std::uint8_t>(address >> 8);
    };
    point(1, 0, Nwx::kChannelTableAddress + 10);
    point(1, 1, Nwx::kChannelTableAddress + 20);
    point(3, 0, Nwx::kChannelTableAddress + 59);
    {
        auto lock = model_.Lock();
        read.MarkForRead();
    }
    ASSERT_TRUE(StartDeviceTransfer(model_, kDeviceBusSegment, kReader, 0, 2));
    Pump(device, kReader);
    auto lock = model_.Lock();
    EXPECT_EQ(read.GetReadState(), 1);
    // 0x0A has bits 1 and 3 set, one bit for each entry in use, taken from the answer to the open.
    EXPECT_EQ(read.usedEntries, 0x0A);
    // The farthest address used is at offset 59, so the length is 59 + 1. The index is that of the
    // last block, the one compared below.
    EXPECT_EQ(read.GetBlockLength(Nwx::kEntries + 1), 60) << "the entries reach 60 bytes into the table";
    const std::vector<std::uint8_t>& table = read.blocks.back().data;
    for (std::uint32_t i = 0; i < 60; ++i)
        EXPECT_EQ(table[i], device.memory[Nwx::kChannelTableAddress + i]) << "table byte " << i;
}
