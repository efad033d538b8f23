// projectqueriestests.cpp — identities, hardware types, groups, usage summaries and texts of the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "database/allmoduledata.h"
#include "database/modelcomponents.h"

namespace {

// A serial-number answer of hardware type `type` with firmware 0xYYMMDD.
std::array<std::uint8_t, 14> QueryIdentityAnswer(std::uint8_t type, std::int32_t firmware, std::uint8_t serial = 1)
{
    const auto y = static_cast<std::uint8_t>(firmware >> 16);
    const auto m = static_cast<std::uint8_t>(firmware >> 8);
    const auto d = static_cast<std::uint8_t>(firmware);
    // Bytes 1 to 6 end up as the identity's serial, so the serial argument becomes serial[4];
    // bytes 7 to 9 carry the firmware and byte 11 the hardware type. For 0x160119 the firmware
    // bytes are 0x16, 0x01 and 0x19.
    return {0x7F, 20, 1, 1, 0, serial, 0x10, y, m, d, 0, type, 0x04, 0x35};
}

struct Project : ::testing::Test {
    AllModuleData model;

    // Segment 7 gets coupler 20 but no module record for it, which the segment name test relies
    // on. A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(model.CreateSegment(7, 20)); }

    // Callers fill the items they need under the lock they hold.
    ModuleData& AddModule(int segment, int id, std::uint8_t type, std::int32_t firmware)
    {
        ModuleData* module = model.CreateModuleUnlocked(segment, id);
        // The id also goes into the serial number, so modules can be told apart by serial[4].
        module->items[Item::kIdentity].data = QueryIdentityAnswer(type, firmware, static_cast<std::uint8_t>(id));
        module->items[Item::kIdentity].status = ItemStatus::kReceived;
        return *module;
    }
    static void SetItem(ModuleData& module, int item, std::initializer_list<std::pair<int, std::uint8_t>> bytes)
    {
        // The status alone makes the item known: an empty byte list, as for items 27, 13 and 15
        // below, changes no data but still marks it.
        module.items[item].status = ItemStatus::kFromFile;
        for (const auto& [d, value] : bytes)
            module.items[item].data[d] = value;
    }
    static void SetGroups(ModuleData& module, std::initializer_list<std::uint8_t> groups)
    {
        ModuleItem& item = module.items[Item::kSettingsRecord];
        item.status = ItemStatus::kReceived;
        // Filling with 0xFF first leaves the unused group slots empty. For {7, 5} the item becomes
        // 02 FF 07 05 and then FF to the end. Groups start at byte 2 of 14, so callers must pass
        // no more than twelve.
        item.data.fill(0xFF);
        item.data[0] = static_cast<std::uint8_t>(groups.size());
        std::ranges::copy(groups, item.data.begin() + 2);
    }
};

TEST_F(Project, IdentitiesAreDecodedOnFirstUseAndHandedOutAsCopies)
{
    {
        auto lock = model.Lock();
        AddModule(7, 30, 11, 0x160119);
    }
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(model, 7, 30);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->hardwareType, 11);
    EXPECT_EQ(identity->GetFirmwareDate(), 0x160119);
    EXPECT_TRUE(GetModuleIdentity(model, 7, 30)->HasSerial());
    model.DeleteModule(7, 30);
    EXPECT_EQ(identity->hardwareType, 11) << "the copy outlives the module";
    EXPECT_FALSE(GetModuleIdentity(model, 7, 30));
}

TEST_F(Project, HardwareTypesInUseModulesFirstThenComponents)
{
    ASSERT_TRUE(model.CreateSegment(5, 0));
    {
        auto lock = model.Lock();
        AddModule(7, 40, 20, 0x160119);
        AddModule(7, 10, 12, 0x210B02);   // a 12 with this firmware counts as 212
        AddModule(5, 50, 30, 0x160119);
        AddModule(5, 51, 12, 0x210B01);
    }
    ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, QueryIdentityAnswer(20, 0x160119, 90)));
    ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, QueryIdentityAnswer(25, 0x160119, 91)));
    // Module 40 was added before module 10, yet 212 comes first: the order follows the ids. The
    // component of type 20 adds nothing, as module 40 already has that type.
    EXPECT_EQ(GetHardwareTypesInUse(model, 7), (std::vector<std::uint8_t>{212, 20, 25}));
    // Segment -1 takes in all segments, lowest number first, so segment 5's types lead. Module 51
    // stays a plain 12 because its firmware 0x210B01 lies one below the 0x210B02 of the 212.
    EXPECT_EQ(GetHardwareTypesInUse(model, -1), (std::vector<std::uint8_t>{30, 12, 212, 20, 25}));
    EXPECT_TRUE(GetHardwareTypesInUse(model, 8).empty());
    // Segment 0 stands for the own segment, so after this call the query must answer as for
    // segment 5.
    model.SetOwnSegment(5);
    EXPECT_EQ(GetHardwareTypesInUse(model, 0), (std::vector<std::uint8_t>{30, 12}));
}

TEST_F(Project, Groups)
{
    {
        auto lock = model.Lock();
        SetGroups(AddModule(7, 12, 11, 0x160119), {7, 5});
        SetGroups(AddModule(7, 11, 11, 0x120101), {7});
        SetGroups(AddModule(7, 13, 11, 0x100101), {9});
        AddModule(7, 14, 11, 0x0A0101);           // groups unknown
        // Count 1: group 9 sits in a slot past the count.
        ModuleData& partly = AddModule(7, 15, 11, 0x0B0101);
        SetGroups(partly, {8, 9});
        // SetGroups wrote a count of 2; lowering it afterwards leaves the 9 in byte 3, outside the
        // count.
        partly.items[Item::kSettingsRecord].data[0] = 1;
    }
    EXPECT_EQ(GetSegmentGroups(model, 7), (std::vector<std::uint8_t>{5, 7, 8, 9}));
    EXPECT_TRUE(GetSegmentGroups(model, 8).empty());

    auto lock = model.Lock();
    EXPECT_EQ(GetGroupMembersUnlocked(model, 7, 7), (std::vector<int>{11, 12}));
    // Module 15 is missing here though its slot holds 9, as the member lookup respects the count.
    // The map below reads past the count and lists 13 and 15 under 9, so the two can't replace
    // each other.
    EXPECT_EQ(GetGroupMembersUnlocked(model, 7, 9), (std::vector<int>{13}));
    const std::map<int, std::set<int>> map = GetSegmentGroupMapUnlocked(model, 7);
    EXPECT_EQ(map, (std::map<int, std::set<int>>{{5, {12}}, {7, {11, 12}}, {8, {15}}, {9, {13, 15}}}));
    lock.unlock();

    // Module 11 with 0x120101 beats module 12 with 0x160119. Modules 13 to 15 have older firmware
    // still but aren't in group 7, so a search over the whole segment would fail here.
    const std::optional<ModuleIdentity> oldest = GetGroupLowestFirmware(model, 7, 7);
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->GetFirmwareDate(), 0x120101);
    EXPECT_FALSE(GetGroupLowestFirmware(model, 7, 6));
}

TEST_F(Project, GroupLowestFirmwareKeepsTheFirstOnATie)
{
    {
        auto lock = model.Lock();
        SetGroups(AddModule(7, 21, 11, 0x120101), {6});
        SetGroups(AddModule(7, 22, 11, 0x120101), {6});
    }
    // serial[4] holds the module id put there by AddModule, so 21 shows that an equal date doesn't
    // replace the earlier find.
    EXPECT_EQ(GetGroupLowestFirmware(model, 7, 6)->serial[4], 21);
}

TEST_F(Project, UsageSummaryOfACouplerHasOnlyTheFixedVariables)
{
    {
        auto lock = model.Lock();
        AddModule(7, 20, 12, 0x160119);
    }
    ModuleUsageSummary expected;
    expected[UsageResource::Variables] = {3, 3};
    EXPECT_EQ(GetModuleUsageSummary(model, 7, 20).pairs, expected.pairs);
    EXPECT_EQ(GetModuleUsageSummary(model, 7, 99).pairs, ModuleUsageSummary{}.pairs);
}

TEST_F(Project, UsageSummaryCountsWhatTheItemsHold)
{
    using enum UsageResource;
    {
        auto lock = model.Lock();
        ModuleData& m = AddModule(7, 30, 11, 0x200601);
        SetItem(m, 59, {{3, 0x10}});                    // table 0 key 0, first command
        // Each table takes 16 items from 59 on, eight for first commands and eight for second
        // ones: 67 + 16 + 2 is item 85. Four tables of 8 keys give the total of 32 expected below.
        SetItem(m, 67 + 16 + 2, {{3, 0x10}});           // table 1 key 2, second command
        SetItem(m, 60, {{3, 0xFF}});                    // known but empty
        SetItem(m, 49, {{2, 0x01}, {3, 0x0F}, {4, 0x20}, {5, 0xFF}});
        SetItem(m, 2, {{1, 225}});
        SetItem(m, 4, {{1, 0xFF}, {2, 0x80}});              // one option bit clear
        SetItem(m, 6, {{2, 1}, {5, 2}, {13, 3}});
        SetItem(m, 23, {{2, 0}, {3, 1}, {6, 0}, {7, 2}, {10, 1}, {12, 0}, {13, 0}});
        SetItem(m, 27, {});
        SetItem(m, 24, {{2, 0}, {3, 1}, {12, 0xFF}, {13, 0xFF}});   // register off
        SetItem(m, 14, {{2, 1}, {3, 2}});
        SetItem(m, 13, {});
        SetItem(m, 16, {{2, 1}});                       // one set byte only
        SetItem(m, 15, {});
        SetItem(m, 32, {{2, 0x00}, {6, 0x80}, {10, 0x7F}});
        SetItem(m, 36, {{2, 1}, {3, 2}, {4, 1}, {12, 3}, {13, 4}});
        SetItem(m, 39, {{2, 0x21}});
        SetItem(m, 48, {{4, 0xFF}, {5, 0xF0}});
        SetItem(m, 316, {{3, 1}, {5, 1}, {7, 1}, {9, 1}});
        // The scenes run from item 316 to 415, 100 in all, and this is the last. Both ends have
        // bytes 3, 5, 7 and 9 set and count; item 317 lacks byte 9 and doesn't, which leaves 2 of
        // 100.
        SetItem(m, 316 + 10 * 9 + 9, {{3, 1}, {5, 1}, {7, 1}, {9, 1}});
        SetItem(m, 317, {{3, 1}, {5, 1}, {7, 1}});
        m.SetIPortDevice(0, 76);
    }
    const ModuleUsageSummary summary = GetModuleUsageSummary(model, 7, 30);
    const std::pair<UsageResource, UsagePair> expected[] = {
        {KeyTables, {2, 4}},  {FirstCommands, {1, 32}}, {SecondCommands, {1, 32}}, {Outputs, {2, 4}},
        {TPort, {1, 1}},      {IPort, {1, 1}},          {IPortDevices, {1, 5}},    {PPort, {1, 1}},
        {Variables, {3, 12}}, {Thresholds, {2, 16}},    {Regulators, {1, 2}},      {Lamps, {2, 12}},
        {Sums, {2, 6}},       {Timer, {1, 1}},          {TransponderCodes, {4, 16}}, {LightScenes, {2, 100}},
    };
    for (const auto& [resource, pair] : expected) {
        SCOPED_TRACE(static_cast<int>(resource));
        EXPECT_EQ(summary[resource], pair);
    }
}

TEST_F(Project, NamesCommentsAndStampsOfMissingModules)
{
    // The old text makes it visible that each call empties its output. A name or comment of a
    // missing module counts as read, while its change stamp returns false.
    std::string text = "old";
    EXPECT_TRUE(GetModuleName(model, 7, 99, text));
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_TRUE(GetModuleComment(model, 7, 99, text));
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_FALSE(GetChangeStampText(model, 7, 99, ModuleData::StampKind::Last, text, true));
    EXPECT_EQ(text, "");
    SetModuleName(model, 7, 99, "x");
    SetModuleName(model, 128, 1, "Vorlage");   // the template module has no segment to mark
    EXPECT_TRUE(GetModuleName(model, 128, 1, text));
    EXPECT_EQ(text, "Vorlage");
}

TEST_F(Project, EditingTextsMarksTheSegmentForProgramming)
{
    ASSERT_TRUE(model.CreateModule(7, 30));
    // Reads and clears the flags in one locked step, so each check sees just what was set since
    // the last call.
    const auto segmentFlags = [&] {
        auto lock = model.Lock();
        return std::exchange(model.GetSegmentUnlocked(7)->flags, 0u);
    };
    segmentFlags();
    SetModuleName(model, 7, 30, "Küche");
    EXPECT_EQ(segmentFlags(), 0x2001u);
    SetModuleComment(model, 7, 30, "Licht");
    EXPECT_EQ(segmentFlags(), 0x2001u);
    std::string text;
    EXPECT_TRUE(GetModuleName(model, 7, 30, text));
    EXPECT_EQ(text, "Küche");
    EXPECT_TRUE(GetModuleComment(model, 7, 30, text));
    EXPECT_EQ(text, "Licht");
}

TEST_F(Project, SegmentNameIsTheCouplersName)
{
    std::string name = "old";
    EXPECT_TRUE(GetSegmentName(model, 7, name)) << "coupler 20 has no record";
    EXPECT_EQ(name, "");
    {
        auto lock = model.Lock();
        model.CreateModuleUnlocked(7, 20)->SetName("Erdgeschoss Nord");
    }
    EXPECT_TRUE(GetSegmentName(model, 7, name));
    EXPECT_EQ(name, "Erdgeschoss Nord");
    {
        auto lock = model.Lock();
        // The 16 characters span two items, ten in the first. Clearing the status makes the second
        // unknown, so the name is cut after Erdgeschos and returned with false: a caller can get a
        // partial text on failure.
        model.GetModuleUnlocked(7, 20)->items[Item::kNameFirst + 1].status = 0;
    }
    EXPECT_FALSE(GetSegmentName(model, 7, name)) << "the second half is not known";
    EXPECT_EQ(name, "Erdgeschos");

    ASSERT_TRUE(model.CreateSegment(5, 255));
    EXPECT_TRUE(GetSegmentName(model, 5, name));
    EXPECT_EQ(name, "") << "the placeholder coupler's name is empty";
    ASSERT_TRUE(model.CreateSegment(6, 0));
    EXPECT_TRUE(GetSegmentName(model, 6, name));
    EXPECT_TRUE(GetSegmentName(model, 9, name));
}

}  // namespace
