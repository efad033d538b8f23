// flatexporttests.cpp — the CSV and dBase III exports byte for byte, their failures, and the dBase project command.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectexports.h"
#include "database/modelcomponents.h"
#include "database/exports/flatexports.h"
#include "platform/localtime.h"
#include "telegramtexts/nametables.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace {

namespace fs = std::filesystem;
using Answer = std::array<std::uint8_t, 14>;

// A serial-number answer: serial bytes 1..6, firmware YY MM DD, hardware type.
Answer ExportComponentAnswer(std::array<std::uint8_t, 6> serial, std::array<std::uint8_t, 3> firmware, std::uint8_t type)
{
    // Serial byte n lands at index n because index 0 is taken by 0x7F; the type sits at index 11,
    // behind a zero at 10.
    return {0x7F, serial[0], serial[1], serial[2], serial[3], serial[4], serial[5], firmware[0], firmware[1],
            firmware[2], 0, type, 0x04, 0x35};
}

void SetSerial(ModuleData& module, std::array<std::uint8_t, 6> serial) { module.identity.serial = serial; }

// Expected file names and the TYP column come from the type name table, so the tests hold no
// literal type names.
std::string ShortName(int type) { return std::string(GetModuleTypeName(type, false)); }

struct FlatExports : ::testing::Test {
    AllModuleData model;
    fs::path folder;

    void SetUp() override
    {
        UseFixtureLanguageTexts();
        folder = MakeTestFolder("exports");
        // The dBase header stores the date of writing, so the clock is pinned. The third value is
        // the weekday, the fourth the day.
        SetFixedLocalTime(LocalTime{2026, 12, 2, 1, 14, 9, 30, 0});   // Tuesday, 1 December 2026
    }
    // The pinned time is not a member of the fixture, so without this it would carry over into
    // later tests.
    void TearDown() override { SetFixedLocalTime(std::nullopt); }

    // Segment 7: a planned component, a component that already has an id, modules 10 and 12
    // (type 4) and the placeholder coupler is absent; segment 8: module 20 (type 11).
    void BuildProject()
    {
        // Firmware is year, month and day in a byte each, with years counted from 1990: 0x160B0A
        // is 22, 11, 10, which the CSV shows as 10.11.2012.
        ModuleData& first = AddKnownModule(model, 7, 10, 4, 0x160B0A);
        SetSerial(first, {0x1A, 0x93, 0x0F, 0x12, 0x34, 0x10});
        ModuleData& second = AddKnownModule(model, 7, 12, 4, 0x1E0801);
        // This serial ends in 0xEA. The CSV test expects it as 0A1B2C without a second half, while
        // the dBase record still holds 0A1B2C3D4E.
        SetSerial(second, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0xEA});
        ModuleData& third = AddKnownModule(model, 8, 20, 11, 0x200101);
        SetSerial(third, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
        {
            auto lock = model.Lock();
            first.SetName("Bad room");
            first.SetComment("north; \"old\"");
        }
        // Id 255 stands for a component without an id, which the CSV shows as a question mark. The
        // next one has id 30.
        ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, ExportComponentAnswer({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {0x1E, 1, 1}, 11)));
        ASSERT_TRUE(AddUnprogComponent(model, 7, 30, 0, ExportComponentAnswer({0x77, 0x22, 0x33, 0x44, 0x55, 0x66}, {0x1E, 1, 1}, 11)));
    }

    static std::string DbfHeader()
    {
        // 32 bytes of file header, four field descriptors of 32 and the closing 0x0D make 161, the
        // header length stored at byte 8. The record length at byte 10 is 26: one mark byte plus
        // fields of 3 + 5 + 11 + 6.
        std::string h(161, '\0');
        h[0] = 3;
        h[1] = 126;   // 2026 - 1900
        h[2] = 12;
        h[3] = 1;
        h[8] = static_cast<char>(161);
        h[10] = 26;
        const char* names[] = {"ID", "TYP", "SERNO", "SSN"};
        const char types[] = {'N', 'C', 'C', 'C'};
        const int lengths[] = {3, 5, 11, 6};
        for (int f = 0; f < 4; ++f) {
            // Within a descriptor the name starts at 0, the type letter is at 11 and the length at
            // 16. The replacement has the same length as what it replaces, so later offsets stay
            // put.
            h.replace(32 + 32 * f, std::string(names[f]).size(), names[f]);
            h[32 + 32 * f + 11] = types[f];
            h[32 + 32 * f + 16] = static_cast<char>(lengths[f]);
        }
        h[160] = 0x0D;
        return h;
    }
    static std::string DbfFile(int count, const std::string& records)
    {
        std::string file = DbfHeader() + records + '\x1A';
        // Just the low byte of the record count is set, so this helper serves up to 255 records.
        file[4] = static_cast<char>(count);
        return file;
    }
    static std::string Record(int id, int type, const char* serial, const char* firmware)
    {
        // The leading mark byte is expected to be zero. The type name is padded or cut to 5, and
        // the space after the 10 serial digits fills the 11-wide SERNO field.
        return std::string(1, '\0') + fmt::format("{:3d}{:<5.5}{} {}", id, ShortName(type), serial, firmware);
    }
};

TEST_F(FlatExports, CsvHoldsMarkHeaderComponentsAndModules)
{
    BuildProject();
    const fs::path path = folder / "list.csv";
    ASSERT_TRUE(ExportCsv(model, path.string()));
    // The semicolon and quotes in the comment call for quoting, with inner quotes doubled; the
    // space in the name does not. Each line has seven fields, each closed by a semicolon, and a
    // segment's component comes before its modules.
    const std::string expected =
        "\xEF\xBB\xBF"
        "T281;T279;T1940;T1941;T283;T284;T1946;\r\n"
        "7;?;112233-4455;;;;;\r\n"   // the component with an id has no line
        "7;10;1A930F-1234;160B0A (10.11.2012);Bad room;\"north; \"\"old\"\"\";;\r\n"
        "7;12;0A1B2C;1E0801 (01.08.2020);;;;\r\n"
        "8;20;010203-0405;200101 (01.01.2022);;;;\r\n";
    EXPECT_EQ(ReadFileText(path), expected);
}

TEST_F(FlatExports, CsvOfAnEmptyProjectAndOfAnUnwritablePath)
{
    const fs::path path = folder / "empty.csv";
    ASSERT_TRUE(ExportCsv(model, path.string()));
    EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBFT281;T279;T1940;T1941;T283;T284;T1946;\r\n");

    RecordingUi ui;
    const fs::path missing = folder / "no such folder" / "list.csv";
    EXPECT_FALSE(ExportCsv(model, missing.string()));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(missing.string()), std::string::npos);
}

TEST_F(FlatExports, CsvListsThePlaceholderCoupler)
{
    ASSERT_TRUE(model.CreateSegment(5, 255));
    const fs::path path = folder / "offline.csv";
    ASSERT_TRUE(ExportCsv(model, path.string()));
    // Starting the search at the line break ties the match to the first column, so a segment such
    // as 15 could not pass for 5.
    EXPECT_NE(ReadFileText(path).find("\r\n5;255;"), std::string::npos);
}

TEST_F(FlatExports, DbfWritesOneTablePerTypeAndSkipsThePlaceholder)
{
    BuildProject();
    ASSERT_TRUE(model.CreateSegment(5, 255));
    const std::string base = (folder / "list").string();
    // -1 means no restriction, first on the segment and then on the module id.
    ASSERT_TRUE(ExportDbfFiles(model, -1, -1, base));

    EXPECT_EQ(ReadFileText(base + "_" + ShortName(4) + ".dbf"),
              DbfFile(2, Record(10, 4, "1A930F1234", "160B0A") + Record(12, 4, "0A1B2C3D4E", "1E0801")));
    // Type 11 also has a component; only the module is a record.
    EXPECT_EQ(ReadFileText(base + "_" + ShortName(11) + ".dbf"), DbfFile(1, Record(20, 11, "0102030405", "200101")));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".dbf") << entry.path();
}

TEST_F(FlatExports, DbfByModuleIdAndSegment)
{
    BuildProject();
    AddKnownModule(model, 8, 10, 11, 0x200101);
    const std::string base = (folder / "one").string();
    ASSERT_TRUE(ExportDbfFiles(model, -1, 10, base));
    // Both modules with id 10 go into the file named after the first one's type.
    const std::string file = ReadFileText(base + "_" + ShortName(4) + ".dbf");
    // Two records of 26 bytes stand between the header and the end mark: 161 + 52 + 1 = 214.
    ASSERT_EQ(file.size(), 161u + 2 * 26 + 1);
    EXPECT_EQ(file[4], 2);
    EXPECT_FALSE(fs::exists(base + "_" + ShortName(11) + ".dbf"));

    const std::string other = (folder / "seg").string();
    ASSERT_TRUE(ExportDbfFiles(model, 8, -1, other));
    EXPECT_TRUE(fs::exists(other + "_" + ShortName(11) + ".dbf"));
    EXPECT_FALSE(fs::exists(other + "_" + ShortName(4) + ".dbf"));
    // An id no segment holds writes nothing and is no failure.
    EXPECT_TRUE(ExportDbfFiles(model, -1, 99, (folder / "none").string()));
}

TEST_F(FlatExports, DbfOfAnEmptyProjectAndOfAnUnwritablePath)
{
    EXPECT_TRUE(ExportDbfFiles(model, -1, -1, (folder / "empty").string()));
    EXPECT_TRUE(fs::is_empty(folder));
    BuildProject();
    EXPECT_FALSE(ExportDbfFiles(model, -1, -1, (folder / "missing" / "list").string()));
}

TEST_F(FlatExports, DbfCommandAsksForTheFileAndReports)
{
    BuildProject();
    RecordingUi ui;
    ui.lastChooserFolder = folder.string();
    // Each ExportDbf call below uses up one entry, so the order matters: cancel, success, missing
    // folder, empty project.
    ui.chosenFiles = {std::nullopt, (folder / "chosen.dbf").string(), (folder / "gone" / "x.dbf").string(),
                      (folder / "empty.dbf").string()};

    EXPECT_FALSE(ExportDbf(-1, -1));   // cancelled
    EXPECT_TRUE(ui.shown.empty());

    // The command works on LiveModel, not on the fixture's model, so that one is emptied and given
    // a single type 4 module.
    LiveModel().Clear();
    AddKnownModule(LiveModel(), 7, 10, 4, 0x160B0A);
    EXPECT_TRUE(ExportDbf(-1, -1));
    // The ending of the chosen file is taken off before the type name is added, so chosen.dbf does
    // not itself appear in the name.
    EXPECT_TRUE(fs::exists(folder / ("chosen_" + ShortName(4) + ".dbf")));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.shown[0].text, "T626");
    EXPECT_EQ(ui.shown[0].details, (folder / ("chosen_" + ShortName(4) + ".dbf")).string() + "\n")
        << "the notice names the table it wrote";

    EXPECT_FALSE(ExportDbf(-1, -1));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].kind, MessageKind::Error);
    EXPECT_EQ(ui.shown[1].text, "T627");
    // Searching backwards from position 0 can match just at the start, so this tests a prefix and
    // leaves the wording of the reason open.
    EXPECT_EQ(ui.shown[1].details.rfind("<" + (folder / "gone" / ("x_" + ShortName(4) + ".dbf")).string() + ">\nT189: ", 0), 0u)
        << "the failure names the table and the reason: " << ui.shown[1].details;

    // A project without modules writes nothing and says so.
    LiveModel().Clear();
    EXPECT_TRUE(ExportDbf(-1, -1));
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[2].text, "T413");
    EXPECT_EQ(ui.shown[2].details, "");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("empty")) << entry.path();
}

}  // namespace
