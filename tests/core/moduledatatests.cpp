// moduledatatests.cpp — the module record: status bits, identity, names, comments, stamps, device slots.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/mailboxes.h"
#include "database/moduledata.h"
#include "database/moduletexts.h"
#include "protocol/sendrequestkind.h"

namespace {

// GetIdentity must pick its values out of these raw bytes: indexes 7 to 9, 0x16 0x09 0x01, become
// firmwareDate 0x160901, and index 11, 0x0B, becomes hardwareType 11. The test further down
// overwrites index 11, so keep the positions in step.
constexpr std::array<std::uint8_t, 14> kIdentityAnswer = {0x7F, 0x12, 0x03, 0x04, 0x00, 0x01, 0x02,
                                                          0x16, 0x09, 0x01, 0x00, 0x0B, 0x00, 0x00};

// GoogleTest builds a new fixture for each TEST_F, so no test sees another's module. Tests that
// loop over a table share one module across the rows and must reset what they depend on
// themselves. The 5 and 10 given to Init come back in the requests checked by PostPendingAction.
struct FreshModule : ::testing::Test {
    FreshModule() { module.Init(5, 10); }
    ModuleData module;
};

TEST_F(FreshModule, ResetState)
{
    EXPECT_EQ(module.items[0].status, 0);
    EXPECT_EQ(module.items[100].data[5], 0xFF);
    EXPECT_EQ(module.items[Item::kSettingsRecord].data[0], 0x00);
    EXPECT_EQ(module.items[Item::kSettingsRecord].data[1], 0x0C);
    EXPECT_EQ(module.password, (ModulePassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(module.transferOption, 0x10000u);
    EXPECT_EQ(module.GetProjectRecordSize(), 6729u);
}

// One call range and the items it may touch. A last index beyond the table is pulled back to 418,
// but a bad first index (-1 or 419) drops the whole call: -1 to 3 changes nothing rather than 0 to
// 3.
struct StatusBitsCase {
    const char* name;
    int first, last;
    int firstChanged, lastChanged;   // -1: nothing changes
};

const StatusBitsCase kStatusBitsCases[] = {
    {"last 419 means 418", 410, 419, 410, 418},
    {"one item", 7, 7, 7, 7},
    {"last before first", 9, 8, -1, -1},
    {"first past the table", 419, 419, -1, -1},
    {"negative first", -1, 3, -1, -1},
};

TEST_F(FreshModule, SetAndClearItemStatusBits)
{
    for (const StatusBitsCase& c : kStatusBitsCases) {
        SCOPED_TRACE(c.name);
        module.Reset();
        module.SetItemStatusBits(c.first, c.last, 0x20);
        // The whole table is scanned, not just the range, so a bit written next to the range is
        // noticed too. ASSERT stops at the first wrong item instead of reporting hundreds.
        for (int i = 0; i < kItemCount; ++i) {
            const bool inside = c.firstChanged >= 0 && i >= c.firstChanged && i <= c.lastChanged;
            ASSERT_EQ(module.items[i].status, inside ? 0x20 : 0) << "item " << i;
        }
        // Clearing with the same arguments must apply the same limits as setting; otherwise some
        // item would keep 0x20.
        module.ClearItemStatusBits(c.first, c.last, 0x20);
        for (const ModuleItem& item : module.items)
            ASSERT_EQ(item.status, 0);
    }
}

TEST_F(FreshModule, IdentityDecodedOnceFromReceivedItem)
{
    // With status 0 the item counts as not received, so the call must leave the decoded flag
    // unset. If it were set here, the real answer copied in below would never be decoded.
    module.GetIdentity();
    EXPECT_EQ(module.flags & ModuleFlag::kIdentityDecoded, 0u) << "nothing to decode yet";
    std::ranges::copy(kIdentityAnswer, module.items[0].data.begin());
    module.items[0].status = ItemStatus::kFromFile;
    EXPECT_EQ(module.GetIdentity()->hardwareType, 11);
    EXPECT_EQ(module.identity.firmwareDate, 0x160901);
    EXPECT_TRUE(module.flags & ModuleFlag::kIdentityDecoded);
    // Changing the raw byte after decoding shows that the second call returns the stored identity
    // and does not read the item again.
    module.items[0].data[11] = 7;
    EXPECT_EQ(module.GetIdentity()->hardwareType, 11) << "decoded only once";
}

// An item that takes text or the terminating zero is expected to end as 0xA00, the items behind it
// as 0x200. A name item holds 10 characters, a comment item 12. Eleven comment characters plus the
// zero just fill the first item; with twelve the zero moves into the second, which then becomes
// 0xA00 as well.
struct ModuleTextCase {
    const char* name;
    bool comment;
    const char* text;
    std::vector<std::uint16_t> statuses;   // of items 220-221 or 222-224
};

const ModuleTextCase kTextCases[] = {
    {"short name", false, "abc", {0xA00, 0x200}},
    {"name of exactly ten", false, "abcdefghij", {0xA00, 0xA00}},
    {"name of twenty", false, "abcdefghijklmnopqrst", {0xA00, 0xA00}},
    {"comment ends on the 11th character", true, "abcdefghijk", {0xA00, 0x200, 0x200}},
    {"comment ends on the 12th character", true, "abcdefghijkl", {0xA00, 0xA00, 0x200}},
    {"comment of 36", true, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", {0xA00, 0xA00, 0xA00}},
};

TEST_F(FreshModule, SetNameAndCommentMarkItemsToTheEnd)
{
    for (const ModuleTextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        module.Reset();
        const int first = c.comment ? Item::kCommentFirst : Item::kNameFirst;
        // Only the first item gets earlier status bits, so the exact comparison below also covers
        // what the setter does with bits that are already there.
        module.items[first].status = ItemStatus::kReceived | ItemStatus::kFromFile;
        if (c.comment)
            module.SetComment(c.text);
        else
            module.SetName(c.text);
        for (std::size_t k = 0; k < c.statuses.size(); ++k)
            EXPECT_EQ(module.items[first + static_cast<int>(k)].status, c.statuses[k]) << "item " << first + k;
        std::string back;
        EXPECT_TRUE(c.comment ? module.GetComment(back) : module.GetName(back));
        EXPECT_EQ(back, c.text);
        // Comparing with the mask itself requires all of its bits; a plain truth test would pass
        // with just one.
        EXPECT_EQ(module.flags & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    }
}

TEST_F(FreshModule, NamesAreKeptInTheCodePageAndCut)
{
    module.SetName("Küche und Flur 12345678");   // 23 characters, cut to 20
    // Text starts at data[2], so the ü is at data[3], stored as the single byte 0xFC. The cut
    // therefore counts characters, and the umlaut uses up one of the 20.
    EXPECT_EQ(module.items[Item::kNameFirst].data[3], 0xFC);
    std::string back;
    EXPECT_TRUE(module.GetName(back));
    EXPECT_EQ(back, "Küche und Flur 12345");
    module.items[Item::kNameFirst + 1].status = 0;
    EXPECT_FALSE(module.GetName(back)) << "second item not known";
    EXPECT_EQ(back, "Küche und ") << "what was read so far";
}

bool Connected()
{
    return true;
}

// The connection query and the user name are set through free functions and outlive the fixture.
// The destructor puts them back, because ChangeStampNeedsABusSession relies on no session being
// reported, whatever order the tests run in.
struct StampModule : FreshModule {
    StampModule()
    {
        SetBusConnectedQuery(Connected);
        SetConfiguredUserName("Jörg");
    }
    ~StampModule() override
    {
        SetBusConnectedQuery(nullptr);
        SetConfiguredUserName("");
    }
};

TEST_F(FreshModule, ChangeStampNeedsABusSession)
{
    module.SetChangeStamp(false);
    EXPECT_EQ(module.items[Item::kStampLast].status, 0);
    EXPECT_EQ(module.flags, 0u);
}

TEST_F(StampModule, StampRenewsLastAndKeepsPreviousOncePerSession)
{
    ModuleItem& last = module.items[Item::kStampLast];
    last.status = ItemStatus::kReceived;
    // Layout of a stamp from data[2] on: eight bytes of user name, ended by a zero and filled with
    // 0xFF, then four bytes of time, high byte first.
    const std::array<std::uint8_t, 12> older = {'a', 'n', 'n', 'a', 0, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
    std::ranges::copy(older, last.data.begin() + 2);

    module.SetChangeStamp(false);
    // This is a reference, so the later checks see what each further SetChangeStamp call does to
    // the item.
    const ModuleItem& previous = module.items[Item::kStampPrevious];
    EXPECT_TRUE(std::equal(older.begin(), older.end(), previous.data.begin() + 2));
    EXPECT_EQ(previous.status, 0xA00);
    EXPECT_EQ(last.status, 0xA00);
    EXPECT_EQ(last.data[2], 'J');
    EXPECT_EQ(last.data[3], 0xF6);
    EXPECT_EQ(last.data[6], 0x00) << "a short name keeps its terminating zero";
    EXPECT_EQ(last.data[7], 0xFF);
    std::string user;
    std::uint32_t time = 0;
    EXPECT_TRUE(module.GetChangeStamp(ModuleData::StampKind::Last, user, time));
    EXPECT_EQ(user, "Jörg");
    // 0x60000000 seconds after 1970 falls in January 2021, so the check needs a machine clock set
    // later than that.
    EXPECT_GT(time, 0x60000000u);

    // By now the last stamp holds Jörg. A second copy would replace anna in the previous stamp,
    // which is how a repeated shift would show up.
    module.SetChangeStamp(false);
    EXPECT_TRUE(std::equal(older.begin(), older.end(), previous.data.begin() + 2)) << "once per bus session";
    // Passing true empties the previous stamp, all twelve bytes from data[2] on, instead of
    // keeping the older one.
    module.SetChangeStamp(true);
    EXPECT_TRUE(std::all_of(previous.data.begin() + 2, previous.data.end(), [](auto b) { return b == 0; }));
}

TEST_F(FreshModule, FormatChangeStamp)
{
    std::string text = "x";
    EXPECT_FALSE(module.FormatChangeStamp(ModuleData::StampKind::Own, false, text)) << "no own stamp";
    EXPECT_EQ(text, "");
    ModuleItem& last = module.items[Item::kStampLast];
    last.status = ItemStatus::kFromFile;
    const std::array<std::uint8_t, 12> zeroTime = {'u', 's', 'e', 'r', 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::ranges::copy(zeroTime, last.data.begin() + 2);
    EXPECT_TRUE(module.FormatChangeStamp(ModuleData::StampKind::Last, false, text));
    EXPECT_EQ(text, "") << "a stamp without time gives only the label";
    // 2024-03-05 06:08:09 UTC is 07:08:09 in Berlin.
    const std::uint32_t time = 1709618889;
    // Writes the time high byte first into data[10] to data[13]. Early March is still winter time,
    // hence the one hour between UTC and the expected text.
    for (int i = 0; i < 4; ++i)
        last.data[10 + i] = static_cast<std::uint8_t>(time >> (8 * (3 - i)));
    EXPECT_TRUE(module.FormatChangeStamp(ModuleData::StampKind::Last, false, text));
    EXPECT_EQ(text, "05.03.2024 07:08:09 user");
}

// The steps build on each other: 88 takes slot 0, the replacement for type 7 slot 1, and slot 2 is
// set directly.
TEST_F(FreshModule, DeviceSlots)
{
    EXPECT_EQ(module.FindOrAddIPortDevice(0xFF, true), -1);
    EXPECT_EQ(module.FindOrAddIPortDevice(88, true), 0);
    EXPECT_EQ(module.devices[0]->optionMask, 0x10u);
    EXPECT_TRUE(module.devices[0]->state & DeviceState::kPresent);
    EXPECT_EQ(module.FindOrAddIPortDevice(88, false), 0) << "found, not added";
    // Even with false as second argument, a type that is not found takes the next free slot.
    EXPECT_EQ(module.FindOrAddIPortDevice(7, false), 1) << "an unknown type becomes a plain device of type 0";
    EXPECT_EQ(module.devices[1]->type, 0);
    EXPECT_EQ(module.devices[1]->state, DeviceState::kUnknownType);
    EXPECT_EQ(module.FindIPortDeviceSlot(88), 0);
    EXPECT_TRUE(module.SetIPortDevice(2, 115));
    // Unlike FindOrAddIPortDevice, which turned 7 into type 0, SetIPortDevice keeps the unknown
    // number 115 and only marks the state.
    EXPECT_EQ(module.devices[2]->type, 115);
    EXPECT_EQ(module.devices[2]->state, DeviceState::kUnknownType);
    // Type 0xFF empties the slot, and the false result goes with that, not with an unchanged slot.
    EXPECT_FALSE(module.SetIPortDevice(2, 0xFF));
    EXPECT_EQ(module.devices[2], nullptr);
    EXPECT_EQ(module.GetProjectRecordSize(), 6729u) << "plain devices hold no data";
}

// The search runs from slot 0 and ends at whichever comes first, the match or the panel. With {32,
// 0x21}, asking for 32 finds slot 0; with {0x22, 36}, asking for 36 gives -1 although slot 1 holds
// it.
TEST_F(FreshModule, PanelStandInsAreRefusedByAPanelMetFirst)
{
    struct StandInCase {
        const char* name;
        std::vector<std::uint8_t> slots;   // device types from slot 0 on
        std::uint8_t asked;
        int result;
    };
    const StandInCase cases[] = {
        {"panel 0x21, stand-in 36", {0x21}, 36, -1},
        {"panel 0x22, stand-in 32", {0x22}, 32, -1},
        {"panel after the stand-in", {32, 0x21}, 32, 0},
        {"panel before the stand-in", {0x22, 36}, 36, -1},
        {"other types pass a panel", {0x21, 88}, 88, 1},
    };
    for (const StandInCase& c : cases) {
        SCOPED_TRACE(c.name);
        module.Reset();
        // Slots are filled directly, since FindOrAddIPortDevice would itself refuse some of these
        // combinations.
        for (std::size_t slot = 0; slot < c.slots.size(); ++slot)
            module.devices[slot] = std::make_unique<IPortDeviceData>(c.slots[slot]);
        EXPECT_EQ(module.FindOrAddIPortDevice(c.asked, true), c.result);
        EXPECT_EQ(std::ranges::count_if(module.devices, [](const auto& d) { return d != nullptr; }),
                  static_cast<std::ptrdiff_t>(c.slots.size()))
            << "nothing created";
    }
}

}  // namespace

namespace {

// Expected outcome for one pendingAction code. When posted is false, kind and the parameters are
// not looked at.
struct PendingCase {
    int code;
    std::uint32_t flags;
    bool posted;
    SendRequestKind kind;
    std::uint8_t param1, param2;
};

const PendingCase kPendingCases[] = {
    {1, 0, true, SendRequestKind::RequestAllData, 1, 0},
    {1, ModuleFlag::kFullReadRequested, false, {}, 0, 0},
    {2, 0, true, SendRequestKind::SendData, 0, 0},
    {3, 0, true, SendRequestKind::ChangeId, 0x33, 1},
    {4, 0, true, SendRequestKind::ChangeId, 0x33, 2},
    {6, 0, true, SendRequestKind::DeleteModule, 1, 0},
    {9, 0, true, SendRequestKind::ClearModule, 1, 0},
    {12, 0, true, SendRequestKind::RequestIPortList, 0, 0},
    {13, 0, false, {}, 0, 0},
};

TEST_F(FreshModule, PostPendingAction)
{
    for (const PendingCase& c : kPendingCases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " flags " << c.flags);
        SendRequestMailbox.Clear();
        // The flags are overwritten for each row because the first row leaves kFullReadRequested
        // set; with that flag, code 1 posts nothing.
        module.flags = c.flags;
        module.pendingAction = c.code;
        module.pendingParam = 0x33;
        module.PostPendingAction();
        // The code is used up even when nothing is posted, as for 13 or a repeated full read.
        EXPECT_EQ(module.pendingAction, 0);
        SendRequestItem item;
        // This has to be an ASSERT, as the lines below read the popped item.
        ASSERT_EQ(SendRequestMailbox.TryPop(item), c.posted);
        if (!c.posted)
            continue;
        EXPECT_EQ(item, (SendRequestItem{c.kind, 5, 10, c.param1, c.param2}));
        // Only the two ChangeId codes consume pendingParam: 0x33 travels as param1 and the field
        // goes back to 0xFF. Other posted requests leave it alone.
        EXPECT_EQ(module.pendingParam, c.kind == SendRequestKind::ChangeId ? 0xFF : 0x33);
        if (c.kind == SendRequestKind::RequestAllData) {
            EXPECT_TRUE(module.flags & ModuleFlag::kFullReadRequested);
        }
    }
}

}  // namespace
