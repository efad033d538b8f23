// iportbuilderstests.cpp — DALI frames, tunnel telegrams, block commands and device reads as queued.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "buscommunication/iportbuilders.h"
#include "buscommunication/requestqueue.h"
#include "common/errorpost.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modellivevalues.h"
#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"
#include "tests/support/recordingmodelbus.h"
#include "tests/support/recordinguitimer.h"

namespace {

constexpr int kIPortSegment = 5;   // the own segment
constexpr int kIPortModule = 20;

// Bytes 5.. of a finalised telegram after checking its checksum, and its header byte.
std::string Body(const Telegram& wire)
{
    // The telegram's own length decides how many bytes count, so unused bytes at the end do not
    // show up in the text. A wrong checksum is reported with EXPECT, since ASSERT cannot be used
    // in a function that returns a value.
    const int length = GetTelegramLength(wire);
    const auto frame = std::span<const std::uint8_t>(wire.bytes).first(static_cast<std::size_t>(length));
    EXPECT_EQ(ComputeTelegramChecksum(frame), wire.bytes[2]);
    return HexText(frame.subspan(5));
}

// The part of a queue entry that the tests compare, flattened to plain values so that whole queues
// can be checked against a list, order included.
struct QueuedIPortRequest {
    std::string body;
    int header;
    int mode;
    int value;
    int flags;

    friend bool operator==(const QueuedIPortRequest&, const QueuedIPortRequest&) = default;
};

// Googletest finds this operator when a comparison fails and prints the entries readably instead
// of as raw bytes.
std::ostream& operator<<(std::ostream& out, const QueuedIPortRequest& q)
{
    return out << "{" << q.body << " header " << q.header << " mode " << q.mode << " value " << q.value << " flags "
               << q.flags << "}";
}

// kInUse and kFromDeferred are masked out because they record how the queue holds an entry, not
// what was asked for. The match mode passes through a signed 16-bit value, so one with bit 15 set
// appears as a negative number.
std::vector<QueuedIPortRequest> DescribeIPortRequests(const std::vector<RequestEntry>& entries)
{
    std::vector<QueuedIPortRequest> out;
    for (const RequestEntry& e : entries)
        out.push_back({Body(e.telegram), e.telegram.bytes[1], static_cast<std::int16_t>(e.matchMode), e.matchValue,
                       e.flags & ~(RequestFlag::kInUse | RequestFlag::kFromDeferred)});
    return out;
}

// A serial-number answer of hardware type 1; firmware from 2021 reads I-Port devices in fragments.
std::array<std::uint8_t, 14> IPortIdentityAnswer(std::uint8_t year)
{
    // The year is at index 7 and is the only byte that varies. The tests use 31 for firmware that
    // reads devices in fragments and 30 for firmware that does not.
    return {0x7F, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, year, 1, 1, 0, 1, 0x04, 0x35};
}

// Model and queue are global and shared with other tests, so both are emptied before and after
// each test. Requests are not sent anywhere: the tests read them from the queue's two lists, the
// table and the deferred entries.
class IPortBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().vekPlusId = 1;
        model_.Clear();
        model_.SetOwnSegment(kIPortSegment);
        model_.CreateSegment(kIPortSegment, 255);
        queue_.Clear();
        // With per-segment mode off, the requests for segment 5 are found in queue 0, which is the
        // one Table and Deferred read.
        queue_.SetPerSegmentMode(false);
    }
    void TearDown() override
    {
        queue_.Clear();
        model_.Clear();
        // Messages left waiting would be counted by a later test that expects an exact number of
        // them.
        DrainErrorMessages([](const std::string&) {});
    }

    // Puts the identity straight into the model, as if it had been received, so no telegram is
    // needed. The module is also marked present.
    void AddModule(std::uint8_t year)
    {
        model_.CreateModule(kIPortSegment, kIPortModule);
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
        const auto answer = IPortIdentityAnswer(year);
        std::copy(answer.begin(), answer.end(), m->items[Item::kIdentity].data.begin());
        m->items[Item::kIdentity].status = ItemStatus::kReceived;
        m->flags |= ModuleFlag::kPresent;
    }

    // A present flash device in the slot whose data travels in `fragments` fragments of ten bytes.
    IPortFlashDeviceData& AddFragmentDevice(int slot, std::uint8_t type, int length, int fragments)
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
        // The device object is created by SetIPortDevice according to its type, so this has to
        // come first. The cast to a reference throws if the type is not a flash device, which
        // makes a wrong type in a test show at once.
        m->SetIPortDevice(slot, type);
        auto& device = dynamic_cast<IPortFlashDeviceData&>(*m->devices[static_cast<std::size_t>(slot)]);
        device.state = DeviceState::kPresent | DeviceState::kToRead;
        device.dataLength = static_cast<std::int16_t>(length);
        // The count is not derived from the length, so the caller must pass a matching pair: 25
        // bytes travel as 10 + 10 + 5, which makes 3 fragments.
        device.fragmentCount = fragments;
        device.blocks.resize(1);
        device.blocks[0].length = static_cast<std::uint16_t>(length);
        // A single block holds all the data. It starts as zeros, so bytes that a test expects to
        // arrive must differ from zero to be noticed.
        device.blocks[0].data.assign(static_cast<std::size_t>(length), 0);
        return device;
    }

    std::vector<QueuedIPortRequest> Table() { return DescribeIPortRequests(queue_.TableEntries(0)); }
    std::vector<QueuedIPortRequest> Deferred() { return DescribeIPortRequests(queue_.DeferredEntries(0)); }

    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
};

}  // namespace

TEST_F(IPortBuilders, DaliFramesCarryTheirAddressAndDataBytes)
{
    struct Case {
        const char* name;
        void (*send)();
        bool front;
        std::vector<std::string> bodies;
    };
    // The address byte is the number shifted left by one, plus 0x80 for a group; a command instead
    // of a level also sets the lowest bit. Short address 5 with a level gives 0x0A, group 5 gives
    // 0x8A, and a command to group 2 gives 0x85. Address -1 means all gear and becomes 0xFF. In
    // the sequences, 0xA3 loads the value that a later command takes up, so their order must be
    // kept.
    const Case cases[] = {
        {"level max to short address 5", [] { SendDaliLevelMax(kIPortSegment, kIPortModule, 5, false); }, true, {"21 0A FE"}},
        {"level max to group 5", [] { SendDaliLevelMax(kIPortSegment, kIPortModule, 5, true); }, true, {"21 8A FE"}},
        {"level off to short address 63", [] { SendDaliLevelOff(kIPortSegment, kIPortModule, 63, false); }, true, {"21 7E 00"}},
        {"fade time to group 2", [] { SendDaliFadeTime(kIPortSegment, kIPortModule, 0x17, 2, true); }, false,
         {"21 A3 07", "21 85 2E"}},
        {"fade rate 0 to all", [] { SendDaliFadeRate(kIPortSegment, kIPortModule, 0, -1, false); }, false,
         {"21 A3 01", "21 FF 2F"}},
        {"add short address 3 to group 9", [] { SendDaliAddToGroup(kIPortSegment, kIPortModule, 3, 9); }, false, {"21 07 69"}},
        {"remove every gear from group 4", [] { SendDaliRemoveFromGroup(kIPortSegment, kIPortModule, -1, 4); }, false,
         {"21 FF 74"}},
        {"delete short address 10", [] { SendDaliDeleteShortAddress(kIPortSegment, kIPortModule, 10, false); }, false,
         {"21 A5 00", "21 A3 FF", "21 15 80"}},
        {"assign short address 3", [] { SendDaliAssignShortAddress(kIPortSegment, kIPortModule, 3); }, false,
         {"21 A5 00", "21 A3 07", "21 FF 80", "21 07 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for every case, since the comparison covers the complete list.
        queue_.Clear();
        c.send();
        std::vector<QueuedIPortRequest> expected;
        for (const std::string& body : c.bodies)
            expected.push_back({body, 0x05, MatchMode::kAck, 0, 0});
        // A level goes into the table, the configuration sequences wait among the deferred
        // entries. The other list is checked to be empty, so a telegram that lands in both or in
        // the wrong one is noticed.
        EXPECT_EQ(c.front ? Table() : Deferred(), expected);
        EXPECT_TRUE((c.front ? Deferred() : Table()).empty());
    }
}

TEST_F(IPortBuilders, TunnelTelegramsOfTheDaliGateway)
{
    // The two commands differ in their last argument: with false the telegram goes into the table,
    // with true among the deferred ones.
    SendDaliTunnelCommand(kIPortSegment, kIPortModule, 0, 0, false);
    SendDaliTunnelCommand(kIPortSegment, kIPortModule, 2, 2, true);
    SendDaliTunnelFixedRequest(kIPortSegment, kIPortModule);
    const std::array<std::uint8_t, 5> payload{0, 0x21, 0xFF, 0, 0};
    SendDaliTunnelData(kIPortSegment, kIPortModule, 1, payload);
    // Distinct values from 0xA0 to 0xAC make it visible which byte travels in which telegram.
    std::array<std::uint8_t, 13> settings{};
    for (std::size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<std::uint8_t>(0xA0 + i);
    SendDaliTunnelSettings(kIPortSegment, kIPortModule, settings);

    constexpr int kGatewayAcknowledges = 0x404;
    // The 13 settings bytes are split as 1 + 4 + 4 + 4: A0 goes alone, filled up with zeros, then
    // A1 to A4, A5 to A8 and A9 to AC. Each of the four telegrams waits for an answer with 0x55,
    // while the plain command before them waits for none.
    const std::vector<QueuedIPortRequest> table{
        {"20 00 00", 0x05, 0, 0, 0},
        {"20 01 0A A0 00 00 00", 0x08, kGatewayAcknowledges, 0x55, 0},
        {"20 01 09 A1 A2 A3 A4", 0x08, kGatewayAcknowledges, 0x55, 0},
        {"20 01 11 A5 A6 A7 A8", 0x08, kGatewayAcknowledges, 0x55, 0},
        {"20 01 12 A9 AA AB AC", 0x08, kGatewayAcknowledges, 0x55, 0},
    };
    EXPECT_EQ(Table(), table);
    const std::vector<QueuedIPortRequest> deferred{
        {"20 02 02", 0x05, 0, 0, 0},
        {"20 01 55", 0x05, 0, 0, 0},
        {"20 01 00 21 FF 00 00", 0x09, 0, 0, 0},
    };
    EXPECT_EQ(Deferred(), deferred);
}

TEST_F(IPortBuilders, BlockCommandsAreQueuedByTheirTransferStep)
{
    using namespace RequestFlag;
    TransferRecord record{};
    // The record is the same for every step, so the body behind 0x7C stays constant and only the
    // match rule, flags and header can differ between the cases.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(0x30 + i);
    const std::string body = "7C 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D";
    struct Case {
        int step;
        int value;
        int result;
        int mode;
        int matchValue;
        int flags;
        bool acknowledge;
    };
    // Each row lists the step, its value, the expected return value and the expected queue entry.
    // Steps 2 and 4 both return 1, the others return their own number. Step 7 is the only one
    // given a value: of 0x8123 just the low byte 0x23 is matched.
    const Case cases[] = {
        {2, 0, 1, 0x10, 4, kNeedsProgMode | kMatchByte13, false},
        {4, 0, 1, 0x10, 4, kNeedsProgMode | kMatchByte13, false},
        {5, 0, 5, 128, 1, kNeedsProgMode, false},
        {6, 0, 6, 4, 0, kNeedsProgMode, false},
        {7, 0x8123, 7, 0x20, 0x23, kNeedsProgMode, false},
        {8, 0, 8, 0x10, 1, kNeedsProgMode, true},
        {9, 0, 9, 128, 5, kNeedsProgMode, false},
        // As the queue keeps them: an appended entry drops the no-answer bit, and one without
        // an answer is stored as completing on its echo.
        {10, 0, 10, 0x10, 0x32, kNeedsProgMode | kNoEcho, false},
        {15, 0, 15, 0, 0, kNoAnswer, true},
        {12, 0, 12, 0x10, 0, kNeedsProgMode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        queue_.Clear();
        EXPECT_EQ(SendIPortBlockCommand(kIPortSegment, kIPortModule, record, c.step, 0, c.value), c.result);
        // The lowest header bit asks for an acknowledgement: 0x0C becomes 0x0D in steps 8 and 15.
        const std::vector<QueuedIPortRequest> expected{{body, c.acknowledge ? 0x0D : 0x0C, c.mode, c.matchValue, c.flags}};
        EXPECT_EQ(Table(), expected);
    }
    queue_.Clear();
    // The argument after the step chooses the queue: 2 defers the telegram, 1 puts it at the front
    // of the table and 0 appends it.
    SendIPortBlockCommand(kIPortSegment, kIPortModule, record, 5, 2, 0);
    EXPECT_EQ(Deferred().size(), 1u);
    SendIPortBlockCommand(kIPortSegment, kIPortModule, record, 6, 1, 0);
    record[0] = 0x05;   // an equal telegram would not be queued twice
    SendIPortBlockCommand(kIPortSegment, kIPortModule, record, 5, 0, 0);
    ASSERT_EQ(Table().size(), 2u);
    // Mode 4 belongs to step 6, as the cases above show, so the first entry is the one queued with
    // kind 1.
    EXPECT_EQ(Table()[0].mode, 4) << "queue kind 1 goes to the front";
}

TEST_F(IPortBuilders, AFragmentDeviceGetsEveryRequestBeforeAnyAnswerAndCompletesFromThem)
{
    AddModule(31);
    IPortFlashDeviceData& device = AddFragmentDevice(1, 83, 25, 3);
    // Three fragments give three requests at once, numbered from 1. The device type 83 appears in
    // them as 0x53.
    ReadIPortDevices(kIPortSegment, kIPortModule);
    const std::vector<QueuedIPortRequest> expected{
        {"78 E5 53 01 00 00 00", 0x08, 0x1101, 0, RequestFlag::kNeedsProgMode},
        {"78 E5 53 02 00 00 00", 0x08, 0x1101, 0, RequestFlag::kNeedsProgMode},
        {"78 E5 53 03 00 00 00", 0x08, 0x1101, 0, RequestFlag::kNeedsProgMode},
    };
    EXPECT_EQ(Table(), expected);

    // Values from 1 to 25 differ from the zeros the block starts with, so a fragment that is
    // missing or stored at the wrong place changes the comparison below.
    std::vector<std::uint8_t> image(25);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i + 1);
    // The answers may come in any order; the device completes with the last one.
    for (const int n : {3, 1, 2}) {
        std::array<std::uint8_t, 14> fragment{0x65, 83, static_cast<std::uint8_t>(n), 0};
        // Fragment n starts at 10 * (n - 1). The third one starts at 20 and has only 5 of its 10
        // bytes filled; the rest stays zero and must not make the block longer.
        const std::size_t from = static_cast<std::size_t>(10 * (n - 1));
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), std::min<std::size_t>(10, 25 - from), fragment.begin() + 4);
        // Checked before each answer is stored: after fragments 3 and 1 the device must still be
        // unfinished, though its last fragment has long arrived.
        EXPECT_FALSE(device.state & DeviceState::kDone);
        StoreIPortFragment(model_, kIPortSegment, kIPortModule, fragment);
    }
    auto lock = model_.Lock();
    // Of the three bits looked at, 0x20000 and 0x400 must be set and 0x100 must be clear; other
    // state bits are left open.
    EXPECT_EQ(device.state & 0x20500u, 0x20400u);
    EXPECT_EQ(device.blocks[0].data, image);
    EXPECT_TRUE(device.blocks[0].flags & BlockFlag::kReceived);
}

TEST_F(IPortBuilders, FragmentsGoOutInTensAndFragmentZeroMarksNothing)
{
    AddModule(31);
    IPortFlashDeviceData& device = AddFragmentDevice(0, 83, 25, 3);
    for (std::size_t i = 0; i < 25; ++i)
        device.blocks[0].data[i] = static_cast<std::uint8_t>(0x40 + i);
    std::array<std::uint8_t, 14> out{};
    // Fragment 0 carries only the type and its number, no data, and must not count as sent.
    // Otherwise a write could be taken for complete too early.
    EXPECT_TRUE(GetIPortFragment(model_, kIPortSegment, kIPortModule, 83, 0, out));
    EXPECT_EQ(HexText(out), "E5 53 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(device.sentFragments, 0u);
    EXPECT_TRUE(GetIPortFragment(model_, kIPortSegment, kIPortModule, 83, 3, out));
    // Fragment 3 starts at offset 20, so its first byte is 0x40 + 20 = 0x54. After the five
    // remaining bytes the buffer is filled with zeros, which also clears what an earlier call left
    // in it.
    EXPECT_EQ(HexText(out), "E5 53 03 00 54 55 56 57 58 00 00 00 00 00");
    GetIPortFragment(model_, kIPortSegment, kIPortModule, 83, 1, out);
    EXPECT_FALSE(device.state & DeviceState::kWriteComplete);
    GetIPortFragment(model_, kIPortSegment, kIPortModule, 83, 2, out);
    EXPECT_EQ(HexText(out), "E5 53 02 00 4A 4B 4C 4D 4E 4F 50 51 52 53");
    // Completion depends on all three fragments having been fetched, not on their order: after 3
    // and 1 it is still open, and 2 closes it.
    EXPECT_TRUE(device.state & DeviceState::kWriteComplete);
    EXPECT_FALSE(GetIPortFragment(model_, kIPortSegment, kIPortModule, 84, 1, out)) << "no device of that type";
}

TEST_F(IPortBuilders, DevicesWithNothingToReadSendNothing)
{
    AddModule(31);
    // Each state is added to a device that is present and marked to be read, so every one of the
    // four must be enough by itself to hold back the requests.
    const std::uint32_t states[] = {DeviceState::kDone, DeviceState::kReadComplete, DeviceState::kUnreachable,
                                    DeviceState::kUnknownType};
    for (int slot = 0; slot < 4; ++slot)
        AddFragmentDevice(slot, 83, 25, 3).state |= states[slot];
    ReadIPortDevices(kIPortSegment, kIPortModule);
    EXPECT_TRUE(Table().empty());
    EXPECT_TRUE(Deferred().empty());

    // Without an identity the firmware is not known, so it cannot be decided how the devices are
    // to be read and nothing may be queued.
    model_.CreateModule(kIPortSegment, kIPortModule + 1);   // no identity yet
    ReadIPortDevices(kIPortSegment, kIPortModule + 1);
    EXPECT_TRUE(Table().empty());
}

TEST_F(IPortBuilders, FragmentsOnOldFirmwareAreReportedOncePerDevice)
{
    AddModule(30);
    IPortFlashDeviceData& device = AddFragmentDevice(2, 83, 25, 3);
    std::vector<std::string> shown;
    // The read is started twice on purpose: the first reports the device and marks it as failed,
    // the second must not add another message.
    ReadIPortDevices(kIPortSegment, kIPortModule);
    ReadIPortDevices(kIPortSegment, kIPortModule);
    EXPECT_EQ(DrainErrorMessages([&](const std::string& text) { shown.push_back(text); }), 1);
    EXPECT_TRUE(device.state & DeviceState::kFailed);
    EXPECT_TRUE(Table().empty());
}

TEST_F(IPortBuilders, ReadingTheDevicesAgainFreesTheirSlotAndAsksForTheList)
{
    // Takes the bus calls and writes them down as text, so their order can be checked. It has to
    // exist before StartIPortRead runs.
    RecordingModelBus bus;
    AddModule(31);
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
        m->SetIPortDevice(0, 76);
        auto& panel = dynamic_cast<IPortFlashDeviceData&>(*m->devices[0]);
        // The states and flags are a mix of those that a new read must reset and those it must
        // keep, so that both can be checked below.
        panel.state = DeviceState::kPresent | DeviceState::kReadComplete | DeviceState::kDone | DeviceState::kEdited;
        panel.blocks[0].flags = BlockFlag::kReceived | BlockFlag::kAborted | BlockFlag::kWritten;
        TransferSlot* slot = model_.GetSegmentUnlocked(kIPortSegment)->AllocTransferSlot(kIPortModule);
        ASSERT_NE(slot, nullptr);
        slot->segment = 0;
        slot->deviceSlot = 0;
        // The module and its device point to the same slot. Both pointers have to be cleared when
        // the slot is freed, or one of them would go on using a slot that may already belong to
        // another transfer.
        m->transferSlot = slot;
        panel.transferSlot = slot;
    }
    // The block above has ended by now, and with it the test's lock on the model.
    StartIPortRead(model_, kIPortSegment, kIPortModule);
    EXPECT_EQ(Table(), (std::vector<QueuedIPortRequest>{{"6E F8 F5", 0x05, 0, 0, 0}}));
    EXPECT_EQ(bus.calls, (std::vector<std::string>{fmt::format("SendEnterProgMode S{} M{}", kIPortSegment, kIPortModule),
                                                   fmt::format("ReadIPortDevices S{} M{}", kIPortSegment, kIPortModule)}));
    auto lock = model_.Lock();
    ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
    auto& panel = dynamic_cast<IPortFlashDeviceData&>(*m->devices[0]);
    EXPECT_EQ(m->transferSlot, nullptr);
    EXPECT_EQ(panel.transferSlot, nullptr);
    // The results of the earlier read are gone and the device is to be read again, but kEdited
    // stays, so changes not yet dealt with are not forgotten. The block likewise keeps kWritten
    // and loses kReceived and kAborted.
    EXPECT_EQ(panel.state, DeviceState::kPresent | DeviceState::kEdited | DeviceState::kToRead);
    EXPECT_EQ(panel.blocks[0].flags, BlockFlag::kWritten | BlockFlag::kToRead);
    EXPECT_NE(model_.GetSegmentUnlocked(kIPortSegment)->AllocTransferSlot(kIPortModule), nullptr) << "the slot is free again";
}


TEST_F(IPortBuilders, AResyncAfterAWriteWaitsOffTheModelLockAndReadsAgainOnTheTimer)
{
    AddModule(31);
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
        // The device that asks for the resync is in slot 0, and a second one in slot 1 shows what
        // happens to its neighbours.
        m->SetIPortDevice(0, 130);
        m->SetIPortDevice(1, 76);
    }
    // Every clock read is 20 s later: the keyed wait gives up at once and the telegrams stay queued.
    std::atomic<std::int64_t> now{1'000'000'000};
    // The function refers to a local variable while the queue is global, so it must be replaced
    // before the test ends. The counter is atomic so that any thread may ask for the time.
    queue_.SetClock([&] { return now += 20000; });
    RecordingUiTimer timer;
    // The handle has to live until the resync has finished, because the wait below goes through
    // it.
    const IPortBusLinksHandle links = InstallIPortBusLinks();
    {
        // The transfer step calls the link with the model mutex held: nothing waits there, and the
        // device that asked stays until the lock is released.
        auto lock = model_.Lock();
        TransferLink().ResyncModuleAfterIPortWrite(kIPortSegment, kIPortModule, 130);
        EXPECT_EQ(model_.GetModuleUnlocked(kIPortSegment, kIPortModule)->FindIPortDeviceSlot(130), 0);
    }
    // Must stand outside the locked block: the resync needs the model lock itself, and waiting
    // with the lock held would never end.
    WaitForIPortResyncs(*links);
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kIPortSegment, kIPortModule);
        // Only the device that asked is removed. The other one keeps slot 1 and does not move up.
        EXPECT_EQ(m->FindIPortDeviceSlot(130), -1);
        EXPECT_EQ(m->FindIPortDeviceSlot(76), 1);
        EXPECT_TRUE(m->flags & 0x2000);
    }
    queue_.SetClock({});
    // The three telegrams belong together under one key, and only the last is marked as the end of
    // that key. They are still in the table because the wait gave up without sending them.
    const std::vector<QueuedIPortRequest> expected{
        {"6E F8 F5", 0x05, 0, 0, RequestFlag::kKeyed},
        {"00 00 00", 0x05, 128, 60, RequestFlag::kKeyed},
        {"6E F8 00", 0x04, 1, 0, RequestFlag::kKeyed | RequestFlag::kLastOfKey},
    };
    EXPECT_EQ(Table(), expected);
    const std::vector<RecordingUiTimer::Arming> armed = timer.Armed();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].seconds, 1.0);
    // The timer's data pointer carries segment and module as one number: 5 * 256 + 20 = 1300.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(armed[0].data), kIPortSegment * 256 + kIPortModule);

    // Emptied first, so the table afterwards holds just what the timer has queued.
    queue_.Clear();
    EXPECT_TRUE(timer.FirePending());
    // The module is logged in again, its devices are read and its change stamps asked for.
    const std::vector<QueuedIPortRequest> table = Table();
    // Ends the test if there are fewer than two entries, since size() - 2 would wrap around to a
    // huge index. Only the last two are compared, as the number of login and read telegrams before
    // them is left open.
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[table.size() - 2].body, "7E FF 06");
    EXPECT_EQ(table.back().body, "7E FF 07");
}
