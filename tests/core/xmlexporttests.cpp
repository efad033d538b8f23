// xmlexporttests.cpp — the XML export of small projects, read back and checked with XPath queries.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include <pugixml.hpp>

#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/exports/xmlexport.h"
#include "database/access/parameteraccess.h"
#include "telegramtexts/nametables.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"

namespace {

namespace fs = std::filesystem;

// Exports small hand-built projects to XML and checks the result, mostly by loading it back and
// asking XPath queries. A test fills the model first, then calls Export, which writes the file and
// parses it into the shared document; queries made before that find nothing. One test skips the
// parser and compares the written bytes with a stored sample, so it also catches changes in
// escaping and layout that a parser would hide. Each test gets its own fixture object, with a
// fresh model and document.
struct XmlExport : ::testing::Test {
    AllModuleData model;
    fs::path path;
    pugi::xml_document doc;

    // The language texts are loaded before any export because type names are compared with the
    // name tables.
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        path = MakeTestFolder("xml") / "project.xml";
    }
    // The ASSERT lines return from this helper only, so after a failed export the calling test
    // goes on and its queries run on a document that was not loaded.
    void Export()
    {
        ASSERT_TRUE(ExportXml(model, path.string(), 0, "KIV-VEK+ 1.0.33"));
        // The default parse flags drop comments, so keeping them has to be asked for.
        ASSERT_TRUE(doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments));
    }
    std::size_t Count(const char* xpath) const { return doc.select_nodes(xpath).size(); }
    // A missing node reads as an empty string, so expecting "" here would not tell a missing
    // element from an empty one.
    std::string Value(const char* xpath) const { return doc.select_node(xpath).node().child_value(); }
    std::string Attribute(const char* xpath) const { return doc.select_node(xpath).attribute().value(); }
};

TEST_F(XmlExport, EmptyProjectHasHeaderAndNoSegments)
{
    Export();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check on the raw bytes.
    EXPECT_EQ(ReadFileText(path).rfind("<?xml version=\"1.0\"?>\n<!--\nKIV XML Project\nCompatible with KIV XML-Schema 7.0\n-->", 0), 0u);
    EXPECT_EQ(Attribute("/Project/@xsi:noNamespaceSchemaLocation"), "kivschemaVEKPlus.xsd");
    // XPath does not treat namespace declarations as attributes, so this one is read from the node
    // directly.
    EXPECT_STREQ(doc.child("Project").attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_EQ(Attribute("/Project/Header/Version/@major"), "7");
    EXPECT_EQ(Attribute("/Project/Header/Version/@minor"), "0");
    EXPECT_EQ(Value("/Project/Header/Generator"), "KIV-VEK+ 1.0.33");
    EXPECT_EQ(Value("/Project/Header/Source"), path.string());
    EXPECT_EQ(Count("/Project/SegmentList/*"), 0u);
    // The list element itself must be there even when it holds no segments.
    EXPECT_EQ(Count("/Project/SegmentList"), 1u);
}

TEST_F(XmlExport, SegmentsModulesCouplersAndComponents)
{
    ASSERT_TRUE(model.CreateSegment(5, 255));   // offline: the placeholder does not count as a module
    ModuleData& module = AddKnownModule(model, 5, 10, 11, 0x200101);
    // The six bytes are written as two hex digits each, giving 1A930F123410. The firmware number
    // 0x200101 likewise appears as its hex digits.
    module.identity.serial = {0x1A, 0x93, 0x0F, 0x12, 0x34, 0x10};
    // This flag decides foundInBus: the coupler added below lacks it and is expected to read
    // false.
    module.flags |= ModuleFlag::kPresent;
    {
        auto lock = model.Lock();
        module.SetName("Hall");
        module.SetComment("east & west");
    }
    AddKnownModule(model, 5, 11, 16, 0x200101);
    AddKnownModule(model, 5, 12, 12, 0x200101);
    // Bytes 1 to 6 hold the serial number, which the export shows as 010203040506.
    const std::array<std::uint8_t, 14> answer{0x7F, 1, 2, 3, 4, 5, 6, 0x16, 9, 1, 0, 4, 4, 0x35};
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, answer));
    ASSERT_TRUE(model.CreateSegment(6, 0));
    // Segment 6 gets a component but no module, so the missing component list checked below is a
    // choice of the export and not a lack of data.
    ASSERT_TRUE(AddUnprogComponent(model, 6, 255, 0, answer));
    Export();

    EXPECT_EQ(Count("//Segment"), 2u);
    EXPECT_EQ(Attribute("//Segment[1]/@segmentId"), "0");
    EXPECT_EQ(Attribute("//Segment[2]/@segmentId"), "6");
    // A segment without modules lists neither its components nor groups.
    EXPECT_EQ(Count("//Segment[2]/UnprogComponentList"), 0u);
    EXPECT_EQ(Count("//Segment[2]/GroupList"), 0u);
    EXPECT_EQ(Count("//Segment[2]/CouplerList"), 1u);

    const pugi::xml_node hall = doc.select_node("//ModuleList/Module[@moduleId='10']").node();
    ASSERT_TRUE(hall);
    EXPECT_EQ(std::string(hall.attribute("xsi:type").value()), GetModuleTypeName(11, true));
    EXPECT_EQ(std::string(hall.attribute("serialNo").value()), "1A930F123410");
    EXPECT_EQ(std::string(hall.attribute("firmwareDate").value()), "200101");
    EXPECT_EQ(std::string(hall.attribute("foundInBus").value()), "true");
    // The parser has already undone the escaping here, so this shows that the text survives the
    // round trip, not how it was written.
    EXPECT_EQ(std::string(hall.child_value("Comment")), "east & west");
    for (const char* child : {"PeripheryList", "VariableList", "PropertyList", "RelayCommentList", "TCodeCommentList"})
        EXPECT_TRUE(hall.child(child)) << child;
    EXPECT_TRUE(hall.child("PropertyList").child("Keys"));

    // Type 16 ends after its texts; type 12 is a coupler with its properties.
    const pugi::xml_node interface = doc.select_node("//ModuleList/Module[@moduleId='11']").node();
    ASSERT_TRUE(interface);
    EXPECT_EQ(std::distance(interface.children().begin(), interface.children().end()), 2);
    EXPECT_EQ(Count("//CouplerList/Coupler[@moduleId='12']/PropertyList"), 1u);
    EXPECT_EQ(Attribute("//Coupler/@foundInBus"), "false");

    EXPECT_EQ(Attribute("//Segment[1]/UnprogComponentList/UnprogComponent/@typeText"), GetModuleTypeName(4, true));
    EXPECT_EQ(Attribute("//Segment[1]/UnprogComponentList/UnprogComponent/@serialNo"), "010203040506");
    EXPECT_EQ(Attribute("//Segment[1]/UnprogComponentList/UnprogComponent/@foundInBus"), "true");
    EXPECT_EQ(Count("//Segment[1]/GroupList"), 1u);
}

TEST_F(XmlExport, KeyTablesGroupsAndStrayIndexes)
{
    // The reference is used again after module 20 is added, so it relies on the model not moving
    // its modules when it grows.
    ModuleData& module = AddKnownModule(model, 7, 10, 11, 0x200101);
    AddKnownModule(model, 7, 20, 11, 0x200101);
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = 20;
    entry.commands[0] = {27, 0, 0x04};
    // Table and key count from 0 here but not in the export: table 1 is written as B and key 2 as
    // 3.
    SetKeyCommand(model, 7, 10, 1, 2, 0, entry);
    SetKeyCommand(model, 7, 10, 5, 0, 0, entry);   // tables 4 to 6 are never written
    SettingsRecord settings;
    settings.groupCount = 1;
    settings.groups[0] = 40;
    SetSettingsRecord(model, 7, 10, settings);
    // Both modules belong to group 40, so the export must merge them into one group with two
    // members, module 20 being the second.
    SetSettingsRecord(model, 7, 20, settings);
    {
        auto lock = model.Lock();
        // A regulator whose variable index lies far outside the twelve variables.
        module.items[13].data = {0, 0, 0x00, 0x10, 0x70, 200, 0, 200, 0, 0, 0, 0, 0xFF, 0xFF};
        module.items[14].data.fill(0);
        // Filling with 0xFF leaves the variables without a source, and byte 2 then gives one to
        // variable 0 alone.
        module.items[6].data.fill(0xFF);
        module.items[6].data[2] = 1;   // variable 0 has a source
    }
    Export();

    EXPECT_EQ(Count("//Module[@moduleId='10']/PropertyList/Keys/Table"), 1u);
    EXPECT_EQ(Attribute("//Module[@moduleId='10']//Keys/Table/@id"), "B");
    const pugi::xml_node key = doc.select_node("//Module[@moduleId='10']//Keys/Table/Key").node();
    EXPECT_EQ(std::string(key.attribute("id").value()), "3");
    const pugi::xml_node fnct = key.child("Fnct");
    EXPECT_EQ(std::string(fnct.attribute("destSeg").value()), "0");
    EXPECT_EQ(std::string(fnct.attribute("destType").value()), "module");
    EXPECT_EQ(std::string(fnct.attribute("destId").value()), "20");
    // Only the first command of the entry is filled, yet three Command elements are expected, the
    // last of type break.
    EXPECT_EQ(Count("//Module[@moduleId='10']//Fnct/Command"), 3u);
    EXPECT_EQ(Attribute("//Module[@moduleId='10']//Fnct/Command[3]/@type"), "break");
    EXPECT_FALSE(Value("//Module[@moduleId='10']//Fnct/Command[1]").empty());

    // The regulator's index 200 must be skipped, as using it would read far past the twelve
    // variables.
    EXPECT_EQ(Count("//Module[@moduleId='10']/VariableList/Variable[@xsi:type='VariableRegulatorSetPoint']"), 0u);
    EXPECT_EQ(Attribute("//Module[@moduleId='10']/VariableList/Variable[@xsi:type='VariableAnalog']/@variableId"), "0");

    EXPECT_EQ(Attribute("//GroupList/Group/@groupId"), "40");
    EXPECT_EQ(Count("//GroupList/Group/MemberList/Member"), 2u);
    EXPECT_EQ(Attribute("//GroupList/Group/MemberList/Member[2]/@moduleId"), "20");
}

// Items filled with varied bytes reach most branches of the export; names, comments and group
// names carry every character the writer escapes, and bytes it must pass as they are.
std::uint8_t NextVariedByte(std::uint32_t& seed)
{
    // The unsigned product wraps at 32 bits by definition, so the same seed gives the same bytes
    // on each platform, which the stored sample depends on.
    seed = seed * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat after a few steps.
    // Seed 7 becomes 3429651764, and its bits 16 to 23 give 108.
    return static_cast<std::uint8_t>(seed >> 16);
}

// One item in four gets varied bytes; the others stay empty, so the key tables stay short.
void FillVariedItems(ModuleData& module, std::uint32_t& seed)
{
    for (ModuleItem& item : module.items) {
        // A skipped item still uses up one byte of the sequence. The first draw from seed 7 is
        // 108, which divides by 4, so the first item of the first module is filled.
        if (NextVariedByte(seed) % 4 != 0)
            continue;
        for (std::uint8_t& byte : item.data)
            byte = NextVariedByte(seed);
    }
}

void BuildVariedProject(AllModuleData& model)
{
    // One seed runs through all modules, so adding, removing or reordering a type, a firmware or a
    // draw changes the bytes of what follows and no longer matches the stored sample.
    std::uint32_t seed = 7;
    const std::uint8_t types[] = {11, 8, 21, 45, 12, 16};
    const std::int32_t firmwares[] = {0x100509, 0x160119, 0x200101};
    int id = 10;
    for (const std::uint8_t type : types) {
        for (const std::int32_t firmware : firmwares) {
            ModuleData& module = AddKnownModule(model, 5, id, type, firmware);
            // The lock is taken after AddKnownModule and released at the end of each round, so it
            // is never held while the next module is added.
            auto lock = model.Lock();
            FillVariedItems(module, seed);
            module.identity.serial = {1, 2, 3, 4, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(id)};
            // Odd ids count as present and even ones do not, so both values of the flag reach the
            // export.
            module.flags |= (id % 2 != 0) ? ModuleFlag::kPresent : 0;
            module.SetName("R\u00e4um " + std::to_string(id) + " <a&b> \"q\" 'x'\t\x01");
            // Ids divisible by 3, such as 12 and 15, get an empty comment, which covers modules
            // without one.
            module.SetComment(id % 3 == 0 ? "" : "line\r\nnext > ]]> &amp;");
            module.SetElementComment(13, 0, 0, 0, 0, "key & \"one\"\t\n");
            module.SetElementComment(14, 0, 0, 0, 0, "fn <x>");
            // The control character stands last because a hex escape swallows any hex digits that
            // follow it.
            module.SetElementComment(3, 1, 0, 0, 0, "sensor\x02");
            static const std::uint8_t devices[] = {5, 53, 140, 123, 96};
            // The id picks the device in turn: 10 % 5 = 0 gives 5, and 11 gives 53.
            module.SetIPortDevice(0, devices[static_cast<std::size_t>(id) % std::size(devices)]);
            ++id;
        }
    }
    {
        auto lock = model.Lock();
        model.GetModuleUnlocked(5, 10)->SetCommentById(253, 40, "group <&>", true);
    }
    const std::array<std::uint8_t, 14> answer{0x7F, 1, 2, 3, 4, 5, 6, 0x16, 9, 1, 0, 4, 4, 0x35};
    ASSERT_TRUE(AddUnprogComponent(model, 5, 255, 0, answer));
    ASSERT_TRUE(model.CreateSegment(6, 0));
}

// The export's bytes stay those of the kept sample, whatever writes them; only the path differs.
TEST_F(XmlExport, VariedProjectKeepsItsBytes)
{
    BuildVariedProject(model);
    // The result is not parsed here, since the comparison needs the bytes exactly as written.
    ASSERT_TRUE(ExportXml(model, path.string(), 0, "KIV-VEK+ 1.0.33"));
    std::string written = ReadFileText(path);
    // The path differs from run to run, so its first occurrence is swapped for a fixed name. This
    // works only while the path holds no character that the writer escapes.
    const std::size_t at = written.find(path.string());
    ASSERT_NE(at, std::string::npos);
    written.replace(at, path.string().size(), "project.xml");
    const std::string expected = ReadFileText(fs::path(KIV_FIXTURE_DIR) / "xmlexportsample.xml");
    // Without this check, a sample that cannot be read would show up only as a large difference.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
}

TEST_F(XmlExport, UnwritablePathFails)
{
    // The folder "missing" is never created, so the file cannot be opened and the export must
    // report that by returning false.
    EXPECT_FALSE(ExportXml(model, (path.parent_path() / "missing" / "p.xml").string(), 0, "g"));
}

}  // namespace
