// settingsinifiletests.cpp — the settings file: defaults, round trips, format adjustments, recent projects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/inibase64.h"
#include "tests/support/filetext.h"
#include "tests/support/recordingui.h"
#include "common/settingsinifile.h"
#include "tests/support/testfolders.h"

namespace {

// Drives SettingsIniFile through real files: a test either places raw INI text at the fixture's
// path and calls Read, or fills fields and calls Write, then checks fields or raw bytes. SetPath,
// through Prepare, comes before any Read, Write or AddLastProject. Round trips use a second
// object, so a value can only come back through the file. The text below is the exact output for
// untouched defaults, including the byte order mark, CRLF line ends and key order, so changing a
// default or moving a key means changing it here too.
const char kDefaultFile[] =
    "\xEF\xBB\xBF[Settings]\r\n"
    "Version=2\r\nLanguage=GER\r\nTheme=1\r\nProjectDir=\r\nApplicationPath=\r\nApplicationUser=?\r\n"
    "BusMonitorFilterFlags=8727\r\nBusMonitorFontSize=14\r\nProjectTreeShowProgress=1\r\n"
    "LaptopModeActive=0\r\nLaptopModeStrength=66\r\nLaptopModeHotkey=524288\r\n"
    "[Communication]\r\n"
    "LastConnectionOverLan=0\r\nLastIP=\r\nLastPort=4114\r\nLastIpUserName=\r\nTestSegPresentRetry=2\r\n"
    "TelegramRetry=3\r\nVekPlusId=1\r\nVHZDelay=2\r\nIPortGlobal=15\r\nIPortSegment=5\r\n"
    "[FormSizes]\r\n"
    "SaveFormSizes=1\r\n"
    "MainWindow=-1,-1,-1,-1,-1,-1,-1\r\nCentralWorkingArea=-1,-1,-1,-1,-1,-1,-1\r\n"
    "BusMonitor=-1,-1,-1,-1,-1,-1,-1\r\nBusMonitorFilter=-1,-1,-1,-1,-1,-1,-1\r\n"
    "BusMonitorSearch=-1,-1,-1,-1,-1,-1,-1\r\nMessages=-1,-1,-1,-1,-1,-1,-1\r\n"
    "Templates=-1,-1,-1,-1,-1,-1,-1\r\n"
    "ColumnNr=60\r\nColumnType=40\r\nColumnName=150\r\nColumnComment=270\r\nColumnPort=300\r\n"
    "ProjectTreeViewMode=0\r\n"
    "[LastProjects]\r\n1=\r\n2=\r\n3=\r\n4=\r\n5=\r\n"
    "[Searches]\r\n"
    "[Logging]\r\nRetentionTimeErrorLog=0\r\n";

// Each test works on its own settings file in a fresh folder, with one 1920 x 1080 screen.
class SettingsFile : public ::testing::Test {
protected:
    // Builds the path only. The settings file does not exist until a test or a SettingsIniFile
    // writes it, which the defaults test depends on.
    void SetUp() override { path_ = MakeTestFolder("settings") / "KIV-VEK+.ini"; }

    void Prepare(SettingsIniFile& settings) const { settings.SetPath(path_.string()); }
    void WriteFile(std::string_view text) const { WriteFileText(path_, text); }
    std::string FileText() const { return ReadFileText(path_); }

    // Builds a record that Read accepts as long as kind is in range. strncpy stops one byte short
    // of each array and fills the unused part with zeros, which matters because presets are
    // compared byte by byte.
    SearchPreset Preset(const char* name, int kind) const
    {
        SearchPreset preset;
        std::strncpy(preset.name, name, sizeof preset.name - 1);
        preset.criteria.kind = kind;
        preset.criteria.elementType = -1;
        std::strncpy(preset.criteria.text, "Küche", sizeof preset.criteria.text - 1);
        // Needs more than 32 bits; cut to 32 it would be 0x3456789A.
        preset.criteria.time = 0x123456789A;
        preset.criteria.flags = 0xFFF8;
        preset.criteria.filterSegment = -1;
        preset.criteria.filterModule = 17;
        return preset;
    }

    // Not handed to the settings objects here; the defaults test uses its shown list to check that
    // neither Read nor Write put anything on display.
    RecordingUi ui_;
    std::filesystem::path path_;
};

}  // namespace

TEST_F(SettingsFile, WithoutAFileTheDefaultsAreWrittenByteForByte)
{
    SettingsIniFile settings;
    Prepare(settings);
    settings.Read();
    EXPECT_FALSE(std::filesystem::exists(path_));  // reading writes nothing
    ASSERT_TRUE(settings.Write());
    EXPECT_EQ(FileText(), kDefaultFile);
    EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(SettingsFile, ATypedSecurityPasswordIsReadAsItIsAndWrittenBackScrambled)
{
    WriteFile("[Communication]\r\nGatewaySecurityPassword=typed by hand\r\n");
    SettingsIniFile typed;
    Prepare(typed);
    typed.Read();
    EXPECT_EQ(typed.gatewaySecurityPassword, "typed by hand");
    ASSERT_TRUE(typed.Write());
    EXPECT_EQ(FileText().find("typed by hand"), std::string::npos);

    // A fresh object knows nothing of the password, so getting the typed text back proves that the
    // scrambled form in the file can be reversed.
    SettingsIniFile again;
    Prepare(again);
    again.Read();
    EXPECT_EQ(again.gatewaySecurityPassword, "typed by hand");
}

TEST_F(SettingsFile, EveryValueSurvivesWriteAndRead)
{
    // Values that also appear in kDefaultFile are set to something different, so a key that Read
    // misses falls back to its default and shows up as a difference.
    SettingsIniFile out;
    Prepare(out);
    out.language = "ENG";
    out.theme = 0;
    out.projectDir = "/home/k/Kunden [alt]";
    out.applicationPath = "/opt/kiv";
    out.applicationUser = "Monteur";
    out.busMonitorFilterFlags = 0x2001;
    out.busMonitorFontSize = 11;
    out.projectTreeShowProgress = false;
    out.laptopModeActive = true;
    out.showIPortMenu = true;
    out.laptopModeStrength = 50;
    out.laptopModeHotkey = -1;
    out.expertModeEnabled = true;
    out.autoCreateExistingModules = true;
    out.autoCheckNewOnlines = true;
    out.lastConnectionOverLan = true;
    out.lastIp = "gateway.example.org";
    out.lastPort = 4115;
    out.lastIpUserName = "admin";
    out.lastIpPassword = "secret";
    out.gatewaySecurityPassword = "shared-gateway-key";
    out.testSegPresentRetry = 4;
    out.telegramRetry = 5;
    out.vekPlusId = 9;
    out.vhzDelay = 3;
    out.vrtkDelay = 12;
    out.sendBufferMode = 1;
    out.iPortGlobal = 10;
    out.iPortSegment = 4;
    // Switching this off does not suppress the geometry records: they are still written, and
    // mainWindow and messages are expected back below.
    out.saveFormSizes = false;
    // The records must pass the checks in Read or they come back dropped. Side by side they need
    // 402 + 700 + 600 + 2 = 1704, which fits the main window's 1800.
    out.mainWindow = {0, 1, 0, 0, 1800, 1000, 0};
    out.centralWorkingArea = {0, 0, 402, 80, 700, 600, 0};
    out.busMonitor = {0, 0, 1110, 80, 600, 600, 0};
    out.busMonitorFilter = {0, 0, 300, 200, 400, 300, 0};
    out.busMonitorSearch = {1, 0, 310, 210, 400, 300, 0};
    out.messages = {0, 1, 1500, 700, 300, 200, 2};
    out.templates = {1, 0, 10, 10, 200, 500, 0};
    out.columnNr = 61;
    out.columnType = -40;
    out.columnName = 151;
    out.columnComment = -270;
    out.columnPort = -300;
    out.projectTreeViewMode = 2;
    out.lastProjects = {"/p/a.kve", "/p/b.kve", "", "", ""};
    out.profiles = {{"Büro", "10.0.0.5", 0, ""}, {"", "host", 4114, "user"}};
    // Kinds 0 and 15 are the outermost values the tests expect to be accepted; 16 is rejected in
    // DamagedSearchPresetsAreLeftOut.
    out.searchPresets = {Preset("eins", 0), Preset("zwei", 8), Preset("drei", 15)};
    out.retentionTimeErrorLog = 30;
    ASSERT_TRUE(out.Write());
    const std::string written = FileText();
    EXPECT_EQ(written.find("secret"), std::string::npos);
    EXPECT_EQ(written.find("shared-gateway-key"), std::string::npos);
    // The search is case-sensitive, so the capital G of the key GatewaySecurityPassword does not
    // match. The lower-case word occurs in both lastIp and the gateway password, so this one check
    // covers both.
    EXPECT_EQ(written.find("gateway"), std::string::npos);  // kept scrambled
    // A profile with port 0 and no user is written in the short form, name and host only; the
    // other gets all four fields and a closing comma.
    EXPECT_NE(written.find("[Profiles]\r\n1=Büro,10.0.0.5\r\n2=,host,4114,user,\r\n[Searches]\r\n1="),
              std::string::npos);
    // VRTKDelay and SendBufferMode are absent from the default text; once set, they follow
    // IPortSegment instead of standing beside VHZDelay.
    EXPECT_NE(written.find("VHZDelay=3\r\nIPortGlobal=10\r\nIPortSegment=4\r\nVRTKDelay=12\r\nSendBufferMode=1\r\n"),
              std::string::npos);
    // These four switches are also absent from the default text and appear at the end of
    // [Settings] when turned on.
    EXPECT_NE(written.find("LaptopModeHotkey=-1\r\nShowIPortMenu=1\r\nExpertModeEnabled=1\r\n"
                           "AutoCreateExistingModules=1\r\nAutoCheckNewOnlines=1\r\n[Communication]"),
              std::string::npos);

    SettingsIniFile in;
    Prepare(in);
    in.Read();
    EXPECT_EQ(in.language, "ENG");
    EXPECT_EQ(in.projectDir, out.projectDir);
    EXPECT_EQ(in.lastIp, out.lastIp);
    // Unlike the gateway password, this one is not stored even in scrambled form: the rewrite
    // below yields identical bytes although this object holds an empty password.
    EXPECT_EQ(in.lastIpPassword, "");
    EXPECT_EQ(in.gatewaySecurityPassword, out.gatewaySecurityPassword);
    EXPECT_EQ(in.vekPlusId, 9);
    EXPECT_EQ(in.vrtkDelay, 12);
    EXPECT_EQ(in.mainWindow, out.mainWindow);
    EXPECT_EQ(in.messages, out.messages);
    EXPECT_EQ(in.columnPort, -300);
    EXPECT_EQ(in.lastProjects, out.lastProjects);
    EXPECT_EQ(in.profiles, out.profiles);
    // Has to be an ASSERT, since the loop would index past the end of a shorter list.
    ASSERT_EQ(in.searchPresets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(SearchPresetBytes(in.searchPresets[i]), SearchPresetBytes(out.searchPresets[i]));
    EXPECT_EQ(in.applicationPath, "");  // written for others to see, never read back
    // Every other value is covered by writing again: the same bytes come out.
    in.applicationPath = out.applicationPath;
    ASSERT_TRUE(in.Write());
    EXPECT_EQ(FileText(), written);
}

TEST_F(SettingsFile, OlderFormatVersionsAreAdjusted)
{
    struct VersionCase { const char* name; const char* settings; int filterFlags; int vhzDelay; };
    // With no Version line, bit 8192 is added to the flags (1 becomes 8193) and the delay stays 9.
    // Version 1 keeps the flags but resets the delay to its default 2. Version 2 changes neither.
    const VersionCase cases[] = {
        {"no version", "BusMonitorFilterFlags=1\r\n", 8193, 9},
        {"version 1", "Version=1\r\nBusMonitorFilterFlags=1\r\n", 1, 2},
        {"version 2", "Version=2\r\nBusMonitorFilterFlags=1\r\n", 1, 9},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("[Settings]\r\n") + c.settings + "[Communication]\r\nVHZDelay=9\r\n");
        SettingsIniFile settings;
        Prepare(settings);
        settings.Read();
        EXPECT_EQ(settings.busMonitorFilterFlags, c.filterFlags);
        EXPECT_EQ(settings.vhzDelay, c.vhzDelay);
        ASSERT_TRUE(settings.Write());
        const std::string text = FileText();
        // Writing stamps the current version, so the next Read does not adjust again; otherwise a
        // delay of 9 chosen later would fall back to 2 each time.
        EXPECT_NE(text.find("Version=2\r\n"), std::string::npos);
        EXPECT_NE(text.find("BusMonitorFilterFlags=" + std::to_string(c.filterFlags) + "\r\n"), std::string::npos);
    }
}

TEST_F(SettingsFile, MissingAndOddValuesTakeTheirDefaults)
{
    // The brackets inside ProjectDir must not be taken for a section header, and XLastPort
    // precedes LastPort so that matching only the end of a key would give 1 instead of 4200.
    WriteFile("[Settings]\r\nProjectDir=C:\\Kunden [alt]\r\nTheme=dark\r\n"
              "[Communication]\r\nXLastPort=1\r\nLastPort=4200\r\nVekPlusId=7\r\n"
              "[FormSizes]\r\nSaveFormSizes=yes\r\n"
              "[LastProjects]\r\n1=/a.kve\r\n2=\r\n3=/c.kve\r\n");
    SettingsIniFile settings;
    Prepare(settings);
    settings.Read();
    EXPECT_EQ(settings.projectDir, "C:\\Kunden [alt]");
    EXPECT_EQ(settings.theme, 1);
    EXPECT_EQ(settings.lastPort, 4200);
    EXPECT_EQ(settings.vekPlusId, 7);
    EXPECT_FALSE(settings.lastConnectionOverLan);
    // Not the default, which is 1: any text such as "yes" is not guaranteed to count as on, and
    // here it reads as false, whereas the unreadable Theme falls back to its default 1.
    EXPECT_FALSE(settings.saveFormSizes);
    EXPECT_EQ(settings.retentionTimeErrorLog, 0);
    EXPECT_EQ(settings.lastProjects[0], "/a.kve");
    EXPECT_EQ(settings.lastProjects[2], "");  // the first empty entry ends the list
}

TEST_F(SettingsFile, GeometryOffScreenOrNotFittingIsDropped)
{
    const char* fitting = "MainWindow=0,1,0,0,1800,1000,0\r\nCentralWorkingArea=0,0,402,80,700,600,0\r\n"
                          "BusMonitor=0,0,1110,80,600,600,0\r\n";
    // Only Messages is off screen, at x 5000 on a screen 1920 wide, so it alone is dropped and the
    // main window stays.
    WriteFile(std::string("[FormSizes]\r\n") + fitting + "Messages=0,1,5000,700,300,200,2\r\n");
    SettingsIniFile settings;
    Prepare(settings);
    settings.Read();
    EXPECT_EQ(settings.mainWindow, (WindowGeometry{0, 1, 0, 0, 1800, 1000, 0}));
    EXPECT_TRUE(settings.messages.IsNone());  // its point lies on no screen

    // 402 + 700 + 1110 + 2 is wider than the main window: every record goes.
    WriteFile("[FormSizes]\r\nMainWindow=0,1,0,0,1800,1000,0\r\nCentralWorkingArea=0,0,402,80,700,600,0\r\n"
              "BusMonitor=0,0,1110,80,1110,600,0\r\nTemplates=1,0,10,10,200,500,0\r\n");
    const std::string before = FileText();
    SettingsIniFile narrow;
    Prepare(narrow);
    narrow.Read();
    EXPECT_TRUE(narrow.mainWindow.IsNone());
    // Its own position, 10,10, is on the screen; it goes because the misfit of the other windows
    // discards the whole set.
    EXPECT_TRUE(narrow.templates.IsNone());
    EXPECT_EQ(FileText(), before);  // reading writes nothing
}

TEST_F(SettingsFile, ProfilesSplitAtEveryComma)
{
    WriteFile("[Profiles]\r\n1=Büro,10.0.0.5\r\n2=,host,4114,user,\r\n3=a,,80,u\r\n"
              "4=" + std::string(40, 'n') + "," + std::string(40, 'h') + ",1," + std::string(40, 'u') + ",\r\n"
              "5=" + std::string(28, 'n') + "\xC3\xA4,h,2," + std::string(18, 'u') + "\xC3\xBC\xC3\x9F,\r\n"
              "6=\r\n7=after,the,end\r\n");
    SettingsIniFile settings;
    Prepare(settings);
    settings.Read();
    // The empty sixth entry ends the list, so the seventh is not read.
    ASSERT_EQ(settings.profiles.size(), 5u);
    EXPECT_EQ(settings.profiles[0], (ConnectionProfile{"Büro", "10.0.0.5", 0, ""}));
    EXPECT_EQ(settings.profiles[1], (ConnectionProfile{"", "host", 4114, "user"}));
    EXPECT_EQ(settings.profiles[2], (ConnectionProfile{"a", "", 80, "u"}));
    // Forty letters are cut to 29 for name and host and to 19 for the user.
    EXPECT_EQ(settings.profiles[3], (ConnectionProfile{std::string(29, 'n'), std::string(29, 'h'), 1,
                                                       std::string(19, 'u')}));
    // The name counts characters; the user's byte limit inside a character leaves the whole
    // character out, never a lone byte of it.
    EXPECT_EQ(settings.profiles[4],
              (ConnectionProfile{std::string(28, 'n') + "\xC3\xA4", "h", 2, std::string(18, 'u')}));
}

TEST_F(SettingsFile, DamagedSearchPresetsAreLeftOut)
{
    SearchPreset badKind = Preset("kind", 16);
    SearchPreset openName = Preset("name", 0);
    // Overwrites the last byte too, leaving no terminating zero; such a record must be rejected,
    // not read past its array.
    std::memset(openName.name, 'x', sizeof openName.name);
    SearchPreset openText = Preset("text", 0);
    std::memset(openText.criteria.text, 'x', sizeof openText.criteria.text);
    std::string file = "[Searches]\r\n";
    int key = 0;
    for (const SearchPreset& p : {Preset("good", 3), badKind, openName, openText})
        file += std::to_string(++key) + "=" + IniBase64Encode(SearchPresetBytes(p)) + "\r\n";
    file += "5=TQ--\r\n";  // short: the rest of the record stays zero
    WriteFile(file);
    SettingsIniFile settings;
    Prepare(settings);
    settings.Read();
    // Records 1 and 5 remain. A damaged record is skipped without ending the list, unlike an empty
    // entry among projects or profiles.
    ASSERT_EQ(settings.searchPresets.size(), 2u);
    EXPECT_STREQ(settings.searchPresets[0].name, "good");
    EXPECT_STREQ(settings.searchPresets[1].name, "M");
    EXPECT_EQ(settings.searchPresets[1].criteria.kind, 0);
}

TEST_F(SettingsFile, AddLastProjectKeepsFiveNewestFirst)
{
    SettingsIniFile settings;
    Prepare(settings);
    // The first call finds no file and still succeeds. Six paths go into five places, so /1.kve
    // drops out.
    for (const char* path : {"/1.kve", "/2.kve", "/3.kve", "/4.kve", "/5.kve", "/6.kve"})
        EXPECT_TRUE(settings.AddLastProject(path));
    EXPECT_EQ(settings.lastProjects,
              (std::array<std::string, 5>{"/6.kve", "/5.kve", "/4.kve", "/3.kve", "/2.kve"}));
    // A path already in the list moves to the front instead of being entered twice, so nothing
    // drops out.
    EXPECT_TRUE(settings.AddLastProject("/3.kve"));
    EXPECT_EQ(settings.lastProjects,
              (std::array<std::string, 5>{"/3.kve", "/6.kve", "/5.kve", "/4.kve", "/2.kve"}));
    // No Write was called here: AddLastProject saves the file itself.
    EXPECT_NE(FileText().find("[LastProjects]\r\n1=/3.kve\r\n2=/6.kve\r\n"), std::string::npos);

    std::filesystem::remove(path_);
    // The path is already first, so nothing changes and the call returns false. The missing file
    // is not the reason, as the next successful call shows.
    EXPECT_FALSE(settings.AddLastProject("/3.kve"));
    EXPECT_FALSE(std::filesystem::exists(path_));  // nothing written
    EXPECT_TRUE(settings.AddLastProject("/3.KVE"));  // case counts
}
