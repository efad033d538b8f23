// devicetransferstarttests.cpp — starting I-Port device transfers: slot limits per segment and
// overall, starts by slot and by type, the option word, device queries and removal, the DALI gateway.
#include <gtest/gtest.h>

#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbusoperations.h"
#include "database/modellivevalues.h"
#include "tests/support/iportlinkfake.h"
#include "tests/support/testmodules.h"

namespace {

// The fixture gives each test its own model and a link that keeps what would go out on the bus. A
// test adds modules with a device waiting to be read, calls the start functions, and then looks in
// two places: at the module's transfer slot, read under the model lock, and at the records in
// link.sent or link.tunnel.
struct DeviceTransfers : ::testing::Test {
    AllModuleData model;
    RecordingLink link;

    // A present module being read, its items in, with a panel waiting to be read in slot 0.
    ModuleData& AddReadingModule(int segment, int id, std::uint8_t deviceType = 76)
    {
        model.CreateSegment(segment, 0);
        // The lock is held until the function returns, because the module is created and filled
        // through calls and fields that rely on the caller holding it. The returned reference
        // outlives the lock, so tests lock again before they touch the module's fields.
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(segment, id);
        m->identity.hardwareType = 20;
        m->identity.firmwareDate = 0x210101;
        m->flags = ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded | 0x1000;
        for (ModuleItem& item : m->items)
            item.status = ItemStatus::kReceived;
        m->SetIPortDevice(0, deviceType);
        m->devices[0]->state = DeviceState::kPresent | DeviceState::kToRead;
        model.GetSegmentUnlocked(segment)->flags |= 0x100;
        return *m;
    }
    // Takes the model lock itself, so the tests call it outside their own locked blocks.
    bool HasSlot(const ModuleData& m)
    {
        auto lock = model.Lock();
        return m.transferSlot != nullptr;
    }
};

}  // namespace

TEST_F(DeviceTransfers, AFullSegmentPassesTheNextTransferToTheFirstSegmentWithRoom)
{
    // The first number limits transfers over all segments, the second those of one segment. Six
    // starts stay far below 15, so only the 5 decides here.
    const TransferLimits limits(15, 5);
    std::vector<ModuleData*> seven;
    for (int id = 10; id < 16; ++id)
        seven.push_back(&AddReadingModule(7, id));
    // Segment 9 is filled before segment 8, so a search in order of creation would pick module 40.
    // The sixth start must still reach module 30.
    ModuleData& nine = AddReadingModule(9, 40);
    ModuleData& eight = AddReadingModule(8, 30);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    EXPECT_FALSE(HasSlot(*seven[5])) << "five per segment";
    EXPECT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    EXPECT_TRUE(HasSlot(eight)) << "segments are searched from 5 upwards";
    EXPECT_FALSE(HasSlot(nine));
}

TEST_F(DeviceTransfers, TheGlobalLimitHoldsOverEverySegment)
{
    // Two starts fill segment 7, the third call for 7 passes on to segment 8, and that makes three
    // overall.
    const TransferLimits limits(3, 2);
    ModuleData& a = AddReadingModule(7, 10);
    ModuleData& b = AddReadingModule(7, 11);
    ModuleData& c = AddReadingModule(8, 20);
    ModuleData& d = AddReadingModule(9, 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ContinueTransfers(model, 7, 0, {}, 0));
    // Segment 9 has a waiting device and no transfer of its own, so only the overall limit of 3
    // can refuse this call.
    EXPECT_FALSE(ContinueTransfers(model, 9, 0, {}, 0));
    EXPECT_TRUE(HasSlot(a) && HasSlot(b) && HasSlot(c));
    EXPECT_FALSE(HasSlot(d));
    EXPECT_FALSE(StartDeviceTransfer(model, 9, 30, 0, 2)) << "a direct start keeps to the limits as well";
}

TEST_F(DeviceTransfers, StartsBySlotComposeOrSendTheOpenRecord)
{
    const TransferLimits limits(15, 5);
    AddReadingModule(7, 10);
    ModuleData& other = AddReadingModule(7, 11);
    TransferRecord open{};
    // With a record to fill, the start takes the slot and composes the open record but sends
    // nothing. Without one, as for module 11 below, it sends the record itself.
    ASSERT_TRUE(StartDeviceTransfer(model, 7, 10, 0, 2, &open));
    EXPECT_EQ(open[0], 0x03);
    // Byte 7 carries the device type, here the default 76 of AddReadingModule.
    EXPECT_EQ(open[7], 76);
    EXPECT_TRUE(link.sent.empty()) << "the caller sends the composed record";
    EXPECT_FALSE(StartDeviceTransfer(model, 7, 10, 0, 2)) << "one slot per module";

    ASSERT_TRUE(StartDeviceTransfer(model, 7, 11, 0, 2));
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].record[0], 0x03);
    EXPECT_FALSE(StartDeviceTransfer(model, 7, 12, 0, 2)) << "no such module";
    EXPECT_TRUE(HasSlot(other));
}

TEST_F(DeviceTransfers, AStartThatSendsNothingGivesItsSlotAndOptionWordBack)
{
    // One transfer per segment makes a leaked slot visible: the later start on module 11 in the
    // same segment can succeed only if the failed start on module 10 gave its slot back.
    const TransferLimits limits(15, 1);
    ModuleData& m = AddReadingModule(7, 10);
    {
        auto lock = model.Lock();
        m.devices[0]->dataLength = 0;   // nothing to move
    }
    EXPECT_FALSE(StartDeviceTransferByType(model, 7, 10, 76, 1, 0x0D0001, 0));
    EXPECT_FALSE(HasSlot(m));
    // 0x10000 is the answer when no option word is kept, as the second take at the end also shows.
    // The 0x0D0001 of the failed start must therefore be gone.
    EXPECT_EQ(TakeTransferOption(model, 7, 10), 0x10000u);
    EXPECT_FALSE(StartDeviceTransferByType(model, 7, 10, 77, 0, 0x0D0001, 0)) << "no device of that type";

    ModuleData& radio = AddReadingModule(7, 11, 5);
    ASSERT_TRUE(StartDeviceTransferByType(model, 7, 11, 5, 2, 0x0D0002, 0x1234));
    {
        auto lock = model.Lock();
        // Reading the word leaves it in place, and the take that follows still finds it. Taking
        // removes it, so a second take gives 0x10000.
        EXPECT_EQ(GetTransferOptionUnlocked(model, 7, 11), 0x0D0002u);
        EXPECT_EQ(radio.transferSlot->value, 0x1234);
        EXPECT_EQ(radio.transferSlot->subKind, 2);
    }
    EXPECT_EQ(TakeTransferOption(model, 7, 11), 0x0D0002u);
    EXPECT_EQ(TakeTransferOption(model, 7, 11), 0x10000u);
}

TEST_F(DeviceTransfers, DeviceQueriesAndRemoval)
{
    ModuleData& m = AddReadingModule(7, 10, 83);
    {
        auto lock = model.Lock();
        m.SetIPortDevice(2, 125);
        m.devices[2]->state = DeviceState::kDone | DeviceState::kFailed | DeviceState::kEdited;
    }
    // The odd start value shows that the query writes the output. The kEdited bit set on the
    // device is left out of the reported state.
    std::uint32_t state = 0xDEAD;
    EXPECT_EQ(GetIPortDeviceState(model, 7, 10, 2, state), 125);
    EXPECT_EQ(state, DeviceState::kDone | DeviceState::kFailed);
    // An empty slot also returns type 0 but clears the output, unlike a slot number out of range.
    EXPECT_EQ(GetIPortDeviceState(model, 7, 10, 1, state), 0);
    EXPECT_EQ(state, 0u);
    state = 7;
    EXPECT_EQ(GetIPortDeviceState(model, 7, 10, 5, state), 0);
    EXPECT_EQ(state, 7u) << "a slot above 4 leaves the output alone";

    std::uint8_t mask = 0;
    EXPECT_EQ(GetIPortDeviceAddressMask(model, 7, 10, 0, mask), 83);
    // The masks here fit 1 << (slot + 3): slot 0 gives 0x08 and slot 2 gives 0x20.
    EXPECT_EQ(mask, 0x08);
    EXPECT_EQ(GetIPortDeviceAddressMask(model, 7, 10, 2, mask), 125);
    EXPECT_EQ(mask, 0x20);
    int fragments = -9;
    EXPECT_EQ(GetIPortDeviceBlockInfo(model, 7, 10, 0, fragments), 2);
    EXPECT_EQ(fragments, 1);
    EXPECT_EQ(GetIPortDeviceBlockInfo(model, 7, 10, 2, fragments), 0) << "not present";

    auto lock = model.Lock();
    EXPECT_EQ(FindIPortDeviceSlotUnlocked(model, 7, 10, 125), 2);
    m.flags |= ModuleFlag::kIPortListReceived;
    // The last argument picks the device type to remove, so type 83 stays in slot 0. The later
    // call with -1 removes what is left.
    RemoveIPortDevicesUnlocked(model, 7, 10, true, 125);
    EXPECT_EQ(FindIPortDeviceSlotUnlocked(model, 7, 10, 125), -1);
    EXPECT_EQ(FindIPortDeviceSlotUnlocked(model, 7, 10, 83), 0);
    EXPECT_FALSE(m.flags & ModuleFlag::kIPortListReceived) << "the device list counts as not answered";
    RemoveIPortDevicesUnlocked(model, 7, 10, false, -1);
    EXPECT_EQ(FindIPortDeviceSlotUnlocked(model, 7, 10, 83), -1);
}

TEST_F(DeviceTransfers, TheGatewayScanStartsOnceUntilReset)
{
    ModuleData& m = AddReadingModule(7, 10, 178);
    EXPECT_TRUE(StartType178DeviceTransfer(model, 7, 10, 0x0C0001));
    ASSERT_EQ(link.tunnel.size(), 1u);
    EXPECT_EQ(link.tunnel[0].group, 2);
    EXPECT_EQ(link.tunnel[0].code, 2);
    {
        auto lock = model.Lock();
        // The cast to a reference throws if the type 178 device is of another class, which fails
        // the test instead of writing into the wrong object.
        dynamic_cast<IPortFlashDeviceBJFData&>(*m.devices[0]).addressCount = 3;   // the gateway reported its count
    }
    EXPECT_FALSE(StartType178DeviceTransfer(model, 7, 10, 0x0C0001)) << "a scan runs";
    ResetType178DeviceTransfer(model, 7, 10);
    EXPECT_TRUE(StartType178DeviceTransfer(model, 7, 10, 0x0C0002));
    // Module 11 was never created: the start is refused and an answer for it yields 0.
    EXPECT_FALSE(StartType178DeviceTransfer(model, 7, 11, 0));
    EXPECT_EQ(HandleType178DeviceAnswer(model, 7, 11, std::array<std::uint8_t, 2>{2, 6}, 2), 0u);
}
