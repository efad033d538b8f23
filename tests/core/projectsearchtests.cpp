// projectsearchtests.cpp — the module search: each kind finds and skips its cases; hit lines, hit values and the project walk.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/search/projectsearch.h"
#include "database/access/parameteraccess.h"
#include "database/search/searchmatch.h"
#include "database/search/searchtargets.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"

namespace {

// The fields set to -1 are open filters; a test then narrows just those it is about. Kind, flags
// and text select what is searched.
SearchCriteria Criteria(int kind, std::uint32_t flags = 0, const char* text = "")
{
    SearchCriteria c;
    c.kind = kind;
    c.elementType = -1;
    std::strncpy(c.text, text, sizeof c.text - 1);
    c.targetSegment = -1;
    c.targetModule = -1;
    c.keyTable = -1;
    c.value = -1;
    c.flags = flags;
    c.filterSegment = -1;
    c.filterModule = -1;
    return c;
}

struct ProjectSearch : ::testing::Test {
    AllModuleData model;
    RecordingUi ui;

    // The expected lines below hold text numbers such as T289 where the program's wording would
    // stand, so they depend on these fixture texts.
    void SetUp() override { UseFixtureLanguageTexts(); }

    ModuleData& Module(int segment, int id, std::uint8_t type = 11, std::int32_t firmware = 0x200101)
    {
        return AddKnownModule(model, segment, id, type, firmware);
    }
    // Takes the lock itself, so tests call it outside their own locked blocks.
    void Name(ModuleData& module, const char* name)
    {
        auto lock = model.Lock();
        module.SetName(name);
    }
    // Returns a reference to the page's recorded lines, not a copy. The next Run on the same page
    // clears and refills them, so a test must finish with one result before it asks for another.
    const std::vector<std::string>& Run(const SearchCriteria& c)
    {
        ui.searchLines[static_cast<std::size_t>(c.resultPage)].clear();
        SearchProject(model, c);
        return ui.searchLines[static_cast<std::size_t>(c.resultPage)];
    }
    std::size_t Count(const SearchCriteria& c) { return Run(c).size(); }
};

TEST_F(ProjectSearch, NamesMatchByCaseAndWholeWord)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char* text;
        const char* moduleName;
        bool found;
    };
    const Case cases[] = {
        {"ignoring case", SearchFlag::kRegularNames, "bad", "Bad room", true},
        {"case-sensitive", SearchFlag::kRegularNames | SearchFlag::kCaseSensitive, "bad", "Bad room", false},
        {"word inside a word", SearchFlag::kRegularNames | SearchFlag::kWholeWord, "bad", "Badroom", false},
        {"whole word", SearchFlag::kRegularNames | SearchFlag::kWholeWord, "room", "Bad room", true},
        {"umlaut same case", SearchFlag::kRegularNames, "Kü", "Küche", true},
        {"names not asked for", SearchFlag::kModuleComment, "bad", "Bad room", false},
    };
    ModuleData& module = Module(7, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Name(module, c.moduleName);
        EXPECT_EQ(Count(Criteria(SearchKind::kText, c.flags, c.text)), c.found ? 1u : 0u);
    }
}

TEST_F(ProjectSearch, HitLineAndValueNameSegmentModuleAndView)
{
    Name(Module(7, 10), "Bad room");
    SearchCriteria c = Criteria(SearchKind::kText, SearchFlag::kRegularNames, "room");
    // A page other than 0 shows that lines and hits go to the page asked for; page 0 must stay
    // empty.
    c.resultPage = 1;
    model.searchResults[1] = {42};
    const auto& lines = Run(c);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Seg: 7\tMod: 10\t\"Bad room\"\n");
    // The page's old hits are gone; the view kind of a regular module is its class 1.
    EXPECT_EQ(model.searchResults[1], std::vector<std::uint32_t>{SearchHitValue(7, 10, 1, 0)});
    EXPECT_TRUE(model.searchResults[0].empty());
    // The value packs one byte per argument from the lowest up: segment 7, module 0x0A, view kind
    // 1 and last the 0.
    EXPECT_EQ(SearchHitValue(7, 10, 1, 0), 0x00010A07u);

    // An offline installation shows no segment.
    ASSERT_TRUE(model.CreateSegment(5, 255));
    // The hit is still in segment 7. Adding a segment with coupler 255 changes just how the line
    // is written.
    EXPECT_EQ(Run(c).at(0), "Mod: 10\t\"Bad room\"\n");
}

TEST_F(ProjectSearch, ElementCommentsNameTheirElement)
{
    ModuleData& module = Module(7, 10);
    {
        auto lock = model.Lock();
        ASSERT_TRUE(module.SetCommentById(100, 0, "Door bell", true));   // key table A itself
        ASSERT_TRUE(module.SetCommentById(105, 0, "Door light", true));  // table A, key 2, second action
        ASSERT_TRUE(module.SetCommentById(2, 0, "Door lamp", true));     // output 2
    }
    const auto& keys = Run(Criteria(SearchKind::kText, SearchFlag::kKeys, "door"));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], "Seg: 7\tMod: 10\t\t\"Door bell\"\n");
    // The suffix counts actions from 0 while keys count from 1, so A2.1 is key 2, second action.
    // The comment on the table itself leaves the element column empty.
    EXPECT_EQ(keys[1], "Seg: 7\tMod: 10\tT289 A2.1\t\"Door light\"\n");
    EXPECT_EQ(model.searchResults[0], (std::vector<std::uint32_t>{SearchHitValue(7, 10, 3, 0), SearchHitValue(7, 10, 3, 1)}));

    const auto& outputs = Run(Criteria(SearchKind::kText, SearchFlag::kOutputs, "door"));
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0], "Seg: 7\tMod: 10\tT275 2\t\"Door lamp\"\n");
}

TEST_F(ProjectSearch, SerialFirmwareAndTypeAlsoFindComponents)
{
    // The serials are chosen around 0A1: this one holds it inside 120A1F, the next starts with it,
    // and 09FF.. lies below it. The sixth byte isn't part of the text: the component's 0A 1A 00 00
    // 04 10 shows as 0A1A00-0004.
    Module(7, 10, 11, 0x160901).identity.serial = {0x12, 0x0A, 0x1F, 0x00, 0x01, 0x10};
    Module(7, 11, 11, 0x160503).identity.serial = {0x0A, 0x10, 0x00, 0x00, 0x02, 0x10};
    Module(7, 12, 4, 0x170101).identity.serial = {0x09, 0xFF, 0x00, 0x00, 0x03, 0x10};
    const std::array<std::uint8_t, 14> answer{0x7F, 0x0A, 0x1A, 0, 0, 4, 0x10, 0x16, 0x09, 0x01, 0, 11, 4, 0x35};
    ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, answer));
    const std::string type11(GetModuleTypeName(11, false));

    // Without a comparison flag the text may stand anywhere in the serial, so 120A1F counts as
    // well.
    EXPECT_EQ(Count(Criteria(SearchKind::kSerial, 0, "0A1")), 3u);   // two modules and the component
    // Case and the dash in the query don't matter. The component comes last, after the modules,
    // and shows its type name and T672 where a module shows its number.
    EXPECT_EQ(Run(Criteria(SearchKind::kSerial, 0, "0a-1")).back(), "Seg: 7\t" + type11 + "\tT672\t0A1A00-0004\n");
    EXPECT_EQ(Count(Criteria(SearchKind::kSerial, SearchFlag::kGreaterOrEqual, "0A1")), 3u);   // 120A.., 0A10.., 0A1A..
    EXPECT_EQ(Count(Criteria(SearchKind::kSerial, SearchFlag::kLess, "0A1")), 1u);             // 09FF..

    // Equal counts as a hit: module 10 and the component both have 160901, module 12 has 170101,
    // and 160503 stays out. In the date the year byte 0x16 is 22, counted from 1990, which gives
    // 2012.
    const auto& newer = Run(Criteria(SearchKind::kFirmware, SearchFlag::kGreaterOrEqual, "160901"));
    ASSERT_EQ(newer.size(), 3u);
    EXPECT_EQ(newer[0], "Seg: 7\tMod: 10\t\"160901 (01.09.2012)\"\n");
    EXPECT_EQ(Count(Criteria(SearchKind::kFirmware, 0, "")), 0u);       // no text, no time
    EXPECT_EQ(Count(Criteria(SearchKind::kFirmware, 0, "zz")), 0u);

    SearchCriteria type = Criteria(SearchKind::kHardwareType);
    type.value = 11;
    EXPECT_EQ(Count(type), 3u);
    type.filterModule = 11;   // the module filter keeps components in
    EXPECT_EQ(Count(type), 2u);
    type.filterSegment = 8;
    EXPECT_EQ(Count(type), 0u);
}

TEST_F(ProjectSearch, CouplersAnswerOnlyIdentityTextAndStampKinds)
{
    ModuleData& coupler = Module(7, 10, 12, 0x200101);
    Name(coupler, "Riser");
    {   // couplers refuse key entries through the setter: a stray entry in the item
        auto lock = model.Lock();
        // With no entry stored, the zero counts for kKey and kCommand below would hold for a
        // module of any type; this entry makes them depend on the coupler being skipped.
        coupler.items[KeyEntryItem(0, 0, 0)].data = {0, 0, 0, 0, 27, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    SearchCriteria type = Criteria(SearchKind::kHardwareType);
    type.value = 12;
    EXPECT_EQ(Count(type), 1u);
    EXPECT_EQ(Run(Criteria(SearchKind::kText, SearchFlag::kCouplerNames, "riser")).at(0),
              "Seg: 7\tMod: 10\t\"Riser\"\n");
    EXPECT_EQ(model.searchResults[0].at(0), SearchHitValue(7, 10, 2, 0));
    EXPECT_EQ(Count(Criteria(SearchKind::kText, SearchFlag::kRegularNames, "riser")), 0u);
    EXPECT_EQ(Count(Criteria(SearchKind::kKey)), 0u);
    EXPECT_EQ(Count(Criteria(SearchKind::kCommand, SearchFlag::kKeys)), 0u);
}

TEST_F(ProjectSearch, StepModeAndDevices)
{
    Module(7, 10, 11, 0x160503);
    ModuleData& newer = Module(7, 11, 11, 0x160504);
    {
        auto lock = model.Lock();
        newer.items[Item::kConfigWord].data = {0, 0, 0, 0x40, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        newer.SetIPortDevice(2, 53);
        newer.items[2].data[1] = 195;
    }
    SearchCriteria step = Criteria(SearchKind::kStepMode);
    step.value = 2;
    const auto& lines = Run(step);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Seg: 7\tMod: 11\tT276\n");

    SearchCriteria device = Criteria(SearchKind::kIPortDevice);
    device.value = 53;
    EXPECT_EQ(Count(device), 1u);
    EXPECT_EQ(model.searchResults[0].at(0), SearchHitValue(7, 11, 13, 2));
    SearchCriteria tport = Criteria(SearchKind::kTPortDevice);
    tport.value = 195;
    EXPECT_EQ(Count(tport), 1u);
}

TEST_F(ProjectSearch, KeysAndGroups)
{
    ModuleData& module = Module(7, 10);
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = 20;
    entry.commands[0] = {27, 0, 0x01};   // key 1 of table B
    // Table 0 and key 3 count from 0 and show as A4.
    SetKeyCommand(model, 7, 10, 0, 3, 0, entry);
    SettingsRecord settings;
    settings.groupCount = 2;
    settings.groups[0] = 30;
    settings.groups[1] = 31;
    SetSettingsRecord(model, 7, 10, settings);
    (void)module;

    SearchCriteria key = Criteria(SearchKind::kKey);
    EXPECT_EQ(Run(key), std::vector<std::string>{"Seg: 7\tMod: 10\tT289 A4\n"});
    key.keyTable = 1;
    EXPECT_EQ(Count(key), 0u);

    SearchCriteria group = Criteria(SearchKind::kGroup);
    // For this kind targetModule carries the group number. The module holds 30 and 31, so 31 is
    // found in the second slot, while 255 still gives one hit rather than two.
    group.targetModule = 31;
    EXPECT_EQ(Count(group), 1u);
    group.targetModule = 255;   // any group: one hit per module
    EXPECT_EQ(Count(group), 1u);
    group.targetModule = 32;
    EXPECT_EQ(Count(group), 0u);
}

TEST_F(ProjectSearch, CommandTargetsMissingFromTheProject)
{
    Module(7, 10);
    Module(7, 20);
    KeyEntry entry;
    entry.valid = 1;
    // Segment 0 is the segment of the module that holds the key, here 7. Target 20 exists there
    // and target 44 doesn't.
    entry.targetSegment = 0;
    entry.target = 20;   // held by the project: no hit
    SetKeyCommand(model, 7, 10, 0, 0, 0, entry);
    entry.target = 44;
    SetKeyCommand(model, 7, 10, 1, 2, 0, entry);
    entry.targetSegment = 9;
    entry.target = 45;
    SetKeyCommand(model, 7, 10, 5, 5, 0, entry);

    SearchCriteria c = Criteria(SearchKind::kMissingTarget, SearchFlag::kKeys);
    EXPECT_EQ(Run(c), (std::vector<std::string>{"Seg: 7\tMod: 10\tT289 B3\tT2368 44\n",
                                                "Seg: 7\tMod: 10\tT289 F6\tT2368 45\n"}));
    c.flags = SearchFlag::kThresholds;   // table 5 shows as a threshold slot instead
    EXPECT_EQ(Run(c), std::vector<std::string>{"Seg: 7\tMod: 10\tT354 2 2\tT2368 45\n"});

    // Module 30 just brings segment 9 into the project; target 45 is still missing there, but the
    // check looks at the first line.
    Module(9, 30);   // a second segment names the target's segment
    c.flags = SearchFlag::kKeys;
    EXPECT_EQ(Run(c).at(0), "Seg: 7\tMod: 10\tT289 B3\tT2368 S7 44\n");
}

TEST_F(ProjectSearch, CommandsByFamilyAndTarget)
{
    Module(7, 10);
    Module(7, 20);
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = 20;
    // Bits name the keys: 0x04 is bit 2, thus key 3, which a search asks for as 0x12, table 1 and
    // key 2 counted from 0. A low nibble of F stands for any key of the table, so 0x1F finds it
    // and 0x10 doesn't.
    entry.commands[0] = {27, 0, 0x04};   // short press sends key 3 of table B
    entry.commands[2] = {28, 0, 0x01};   // release sends key 1 of table C
    SetKeyCommand(model, 7, 10, 0, 0, 0, entry);

    struct Case {
        const char* name;
        int family;
        int value;
        int targetModule;
        std::size_t hits;
    };
    // Both commands belong to one entry, yet each counts as a hit of its own, so any command gives
    // 2.
    const Case cases[] = {
        {"any key of table B", 1, 0x1F, -1, 1},
        {"key 3 of table B", 1, 0x12, -1, 1},
        {"key 1 of table B", 1, 0x10, -1, 0},
        {"any key of table C", 1, 0x2F, -1, 1},
        {"any command", -1, -1, -1, 2},
        {"at its target", -1, -1, 20, 2},
        {"elsewhere", -1, -1, 21, 0},
        {"relays", 6, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteria criteria = Criteria(SearchKind::kCommand, SearchFlag::kKeys);
        criteria.elementType = c.family;
        criteria.value = c.value;
        criteria.targetModule = c.targetModule;
        const auto& lines = Run(criteria);
        EXPECT_EQ(lines.size(), c.hits);
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("Seg: 7\tMod: 10\tT289 A1 T", 0), 0u) << line;
    }
}

TEST_F(ProjectSearch, CommandMatchingByFamily)
{
    ModuleData& module = Module(7, 10, 11, 0x160901);
    struct Case {
        const char* name;
        int family;
        int value;
        KeyCommand command;
        bool matches;
    };
    // Values count from 0 and are matched against bits or nibbles of the parameters: relay 3 is
    // value 2 and needs bit 2, 0x04; variable value 3 is the high nibble of 0x30. Relay value 40
    // has no bit to test, so it fails even with 0xFF in both. DALI matches when family 10 is asked
    // for by name but not under -1.
    const Case cases[] = {
        {"table A pair field", 1, 0x0F, {7, 0x01, 0x80}, true},
        {"table B pair field empty", 1, 0x1F, {7, 0x01, 0x80}, false},
        {"code 7 beyond its range", 1, -1, {7, 0xFA, 0x80}, false},
        {"code 25 key in p1", 1, 0x02, {25, 0x04, 0x00}, true},
        {"variable of p1", 2, 3, {41, 0x30, 0}, true},
        {"regulator 2", 3, 1, {30, 0x40, 0}, true},
        {"threshold of an unset p1", 4, 3, {43, 0xFF, 0}, false},
        {"output 1", 5, 0, {4, 0, 0}, true},
        {"relay 3", 6, 2, {20, 0, 0x04}, true},
        {"relay beyond the bits", 6, 40, {20, 0xFF, 0xFF}, false},
        {"lamp 2", 8, 1, {22, 0x00, 0x02}, true},
        {"DALI named", 10, -1, {33, 0, 0}, true},
        {"DALI not among any", -1, -1, {33, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteria criteria = Criteria(SearchKind::kCommand);
        criteria.elementType = c.family;
        criteria.value = c.value;
        auto lock = model.Lock();
        // Calls the matcher directly, without a walk through the project, so the lock is taken
        // here.
        EXPECT_EQ(CommandMatchesCriteria(module, c.command, criteria), c.matches);
    }
}

}  // namespace

namespace {

TEST_F(ProjectSearch, ChangeStampsByUserAndTime)
{
    ModuleData& module = Module(7, 10);
    Module(7, 11);   // its stamp is unset (0xFF): never found
    {
        auto lock = model.Lock();
        // The user name starts at byte 2 and ends at the first 0xFF. The last four bytes are the
        // time, highest byte first: 0x60000000, later than the 0x50000000 used below. Read the
        // other way round it would be 0x60, and the case after a time would fail.
        module.items[Item::kStampLast].data = {0, 0, 'A', 'n', 'n', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x00, 0x00, 0x00};
    }
    struct Case {
        const char* name;
        const char* text;
        std::int64_t time;
        std::uint32_t flags;
        std::size_t hits;
    };
    // An empty text and a time of 0 leave that condition out. With a time but no comparison flag
    // the stamp has to be equal, so 0x60000000 isn't found by 0x50000000.
    const Case cases[] = {
        {"any stamp", "", 0, 0, 1},
        {"by user", "ann", 0, 0, 1},
        {"other user", "bob", 0, 0, 0},
        {"after a time", "", 0x50000000, SearchFlag::kGreater, 1},
        {"before a time", "", 0x50000000, SearchFlag::kLess, 0},
        {"at another time", "", 0x50000000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteria criteria = Criteria(SearchKind::kChangeStamp, c.flags, c.text);
        criteria.time = c.time;
        const auto& lines = Run(criteria);
        ASSERT_EQ(lines.size(), c.hits);
        if (c.hits) {
            EXPECT_EQ(lines[0].rfind("Seg: 7\tMod: 10\t\"", 0), 0u) << lines[0];
        }
    }
}

TEST_F(ProjectSearch, VariableSourcesNameTheFirstVariable)
{
    ModuleData& module = Module(7, 10);
    {
        auto lock = model.Lock();
        // Variables begin at byte 2, so V2 and V3 both have source 3. The search reports the first
        // alone: one hit, named V2.
        module.items[6].data = {0, 0, 0xFF, 3, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    SearchCriteria c = Criteria(SearchKind::kVariableSource, SearchFlag::kVariables);
    c.value = 3;
    EXPECT_EQ(Run(c), std::vector<std::string>{"Seg: 7\tMod: 10\tT2355 V2\n"});
    EXPECT_EQ(model.searchResults[0], std::vector<std::uint32_t>{SearchHitValue(7, 10, 4, 0)});
    c.value = 9;
    EXPECT_EQ(Count(c), 0u);
    c.value = 3;
    c.flags = 0;   // variables not asked for
    EXPECT_EQ(Count(c), 0u);
}

}  // namespace

namespace {

// Regulator 1 drives relay 2 of module 30; regulator 2 drives output 3 of its own module.
TEST_F(ProjectSearch, RegulatorsByNumberAndDrivenElement)
{
    Module(7, 10);
    RegulatorRecord record;
    GetRegulators(model, 7, 10, record);
    RegulatorBlock& toRelay = record.regulators[0];
    toRelay.value = 200;
    toRelay.byte18 = 0;
    toRelay.byte20 = 30;
    toRelay.flag21 = 0;
    // 9 means relay 2 and is searched as family 6, value 1; the 3 further down means output 3,
    // family 5, value 2. Relays and outputs share this field and are numbered differently in it.
    toRelay.nibble22 = 9;
    RegulatorBlock& toOutput = record.regulators[1];
    toOutput.value = 210;
    toOutput.byte18 = 0;
    // Module 0 stands for the module itself, which is why a search with target module 10 finds
    // this regulator.
    toOutput.byte20 = 0;
    toOutput.flag21 = 0;
    toOutput.nibble22 = 3;
    SetRegulators(model, 7, 10, record);
    ASSERT_TRUE(GetRegulators(model, 7, 10, record));
    ASSERT_EQ(record.regulators[0].nibble22, 9);

    struct Case {
        int family;
        int value;
        int targetModule;
        std::vector<std::string> lines;
    };
    // Family 3 asks for the regulator itself, and its line leaves out the driven element; the
    // other hits name it too. Value 0 of family 6 is relay 1, which nothing here drives.
    const Case cases[] = {
        {-1, -1, -1, {"Seg: 7\tMod: 10\tT2269 1 T285 2\n", "Seg: 7\tMod: 10\tT2269 2 T275 3\n"}},
        {3, 1, -1, {"Seg: 7\tMod: 10\tT2269 2\n"}},
        {6, 1, -1, {"Seg: 7\tMod: 10\tT2269 1 T285 2\n"}},
        {6, 0, -1, {}},
        {5, 2, 10, {"Seg: 7\tMod: 10\tT2269 2 T275 3\n"}},
        {-1, -1, 30, {"Seg: 7\tMod: 10\tT2269 1 T285 2\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.value << " " << c.targetModule);
        SearchCriteria criteria = Criteria(SearchKind::kCommand, SearchFlag::kRegulators);
        criteria.elementType = c.family;
        criteria.value = c.value;
        criteria.targetModule = c.targetModule;
        EXPECT_EQ(Run(criteria), c.lines);
    }
    EXPECT_EQ(model.searchResults[0].at(0), SearchHitValue(7, 10, 6, 0));
}

// V4 reads link 2, which points at variable 5 of module 40 in segment 8.
TEST_F(ProjectSearch, VariableLinksNameTheVariableThatReadsThem)
{
    Module(7, 10);
    VariablesRecord record;
    GetVariables(model, 7, 10, record);
    // Index 3 is V4 and 17 selects link 2. Each link takes three bytes of item10, so link 2 starts
    // at 3: variable 5, segment 8, module 40.
    record.item6[3] = 17;
    record.item10[3] = 5;
    record.item10[4] = 8;
    record.item10[5] = 40;
    SetVariables(model, 7, 10, record);
    ASSERT_EQ(GetVariables(model, 7, 10, record), 4);

    struct Case {
        int targetSegment;
        int targetModule;
        int value;
        std::size_t hits;
    };
    // The order is segment, module, value, hits. Each miss differs from the link in one field:
    // segment 7, module 41, or variable 4.
    const Case cases[] = {{-1, -1, -1, 1}, {8, 40, 5, 1}, {7, 40, -1, 0}, {8, 41, -1, 0}, {-1, -1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetSegment << " " << c.targetModule << " " << c.value);
        SearchCriteria criteria = Criteria(SearchKind::kReference, SearchFlag::kVariables);
        criteria.targetSegment = c.targetSegment;
        criteria.targetModule = c.targetModule;
        criteria.value = c.value;
        EXPECT_EQ(Count(criteria), c.hits);
    }
    SearchCriteria lampsOnly = Criteria(SearchKind::kReference, SearchFlag::kVariables);
    lampsOnly.elementType = 5;
    EXPECT_EQ(Count(lampsOnly), 0u);
    EXPECT_EQ(Run(Criteria(SearchKind::kReference, SearchFlag::kVariables)),
              std::vector<std::string>{"Seg: 7\tMod: 10\tT2355 V4\n"});
}

}  // namespace

namespace {

TEST_F(ProjectSearch, DaliModulesAndStatusReceivers)
{
    Module(7, 10, 11, 0x200101);
    Module(7, 11, 11, 0x200101);
    ModuleData& receiving = Module(7, 12, 11, 0x200101);
    {
        auto lock = model.Lock();
        model.GetModuleUnlocked(7, 10)->items[49].data[2] = 0x81;   // output 1 switched through DALI
        // Bytes 2 and 3 are the receivers 30 and 31. An open target or 255 yields a hit for each
        // of them, unlike the group search, where 255 gives one hit per module.
        receiving.items[53].data = {0, 2, 30, 31, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    EXPECT_EQ(Run(Criteria(SearchKind::kDali)), std::vector<std::string>{"Seg: 7\tMod: 10\tT276\n"});

    struct Case {
        int targetModule;
        std::size_t hits;
    };
    for (const Case c : {Case{31, 1}, Case{32, 0}, Case{-1, 2}, Case{255, 2}}) {
        SCOPED_TRACE(c.targetModule);
        SearchCriteria criteria = Criteria(SearchKind::kStatusReceiver);
        criteria.targetModule = c.targetModule;
        EXPECT_EQ(Count(criteria), c.hits);
    }
}

}  // namespace

namespace {

// A six-button panel on the T-Port: keys A1-A6 and D7, D8 sit at positions 1-8.
TEST_F(ProjectSearch, TPortKeysByTableAndKey)
{
    ModuleData& module = Module(7, 10);
    {
        auto lock = model.Lock();
        // Device code 194 is enough to bring in the panel's eight keys: no key entry is stored,
        // and the hits come from what this device's keys send.
        module.items[2].data[1] = 194;
    }
    struct Case {
        int value;
        std::size_t hits;
    };
    // The high nibble is the table and the low one the key from 0, with F for any: 0x0F covers A1
    // to A6, 0x36 is D7, and 0x10 is B1, which the panel doesn't have.
    for (const Case c : {Case{-1, 8}, Case{0x0F, 6}, Case{0x36, 1}, Case{0x10, 0}}) {
        SCOPED_TRACE(c.value);
        SearchCriteria criteria = Criteria(SearchKind::kCommand, SearchFlag::kTPortKeys);
        criteria.value = c.value;
        EXPECT_EQ(Count(criteria), c.hits);
    }
    SearchCriteria d7 = Criteria(SearchKind::kCommand, SearchFlag::kTPortKeys);
    d7.value = 0x36;
    EXPECT_EQ(Run(d7), std::vector<std::string>{fmt::format("Seg: 7\tMod: 10\t{} T289 7\tT289 D7\n", GetDeviceCodeName(194))});
    EXPECT_EQ(model.searchResults[0].at(0), SearchHitValue(7, 10, 9, 0));
    // The keys act on module 10 itself, so asking for target 11 drops the hit.
    d7.targetModule = 11;
    EXPECT_EQ(Count(d7), 0u);
}

}  // namespace

// A hit in a sum names that one sum ("Logic sum 2"), not the sums view ("Sums 2").
TEST_F(ProjectSearch, SumHitsNameTheOneSum)
{
    Module(7, 10);
    SumsRecord sums;
    // Setting operation 1, counted from 0, is enough for the second sum to count as used and be
    // listed as 2.
    sums.operations[1] = 0;
    SetSums(model, 7, 10, sums);
    SearchCriteria criteria = Criteria(SearchKind::kCommand, SearchFlag::kSums);
    criteria.elementType = 9;
    EXPECT_EQ(Run(criteria), std::vector<std::string>{"Seg: 7\tMod: 10\tT321 2\t\n"});
}
