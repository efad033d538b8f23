// inifiletests.cpp — ini Base64, section and key search, value conversion and line writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "common/damagedinifile.h"
#include "common/inibase64.h"
#include "common/inifile.h"
#include "tests/support/languagefixture.h"
#include "tests/support/filetext.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace {

// Checks the ini layer from the bytes up: the Base64 variant for binary values, then searching and
// converting values, then writing, and last the test for damaged text. Reading cases put literal
// text into a file, load it through LoadedIni and select a section before asking for keys. Writing
// cases go from BeginOutput through the Put calls to Write, then read the file back, so both
// directions must agree on limits and scrambling.
std::vector<std::uint8_t> IniBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Opens the base's protected operations to the tests; Write puts what a test queued.
class TestIni : public IniFile {
public:
    TestIni() : IniFile("test") {}
    using IniFile::FindKey;
    using IniFile::GetFlag;
    using IniFile::GetNumber;
    using IniFile::GetString;
    using IniFile::Load;
    using IniFile::PutSection;
    using IniFile::PutString;
    using IniFile::ReadGeometry;
    using IniFile::SelectSection;
    using IniFile::BeginOutput;
    using IniFile::FinishOutput;
    // Completes the output begun with BeginOutput; the result is false if the file could not be
    // written.
    bool Write() override { return FinishOutput(); }
    void Read() override { Load(); }
};

// A TestIni loaded from the given file text.
struct LoadedIni {
    // Goes through a real file so that Load is tested too; the path has to be set before loading.
    explicit LoadedIni(std::string_view text)
    {
        const std::filesystem::path path = MakeTestFolder("ini") / "test.ini";
        WriteFileText(path, text);
        ini.SetPath(path.string());
        ini.Load();
    }
    TestIni ini;
};

}  // namespace

TEST(IniBase64, EncodesWithDashPadding)
{
    EXPECT_EQ(IniBase64Encode({}), "");
    EXPECT_EQ(IniBase64Encode(IniBytes("M")), "TQ--");
    EXPECT_EQ(IniBase64Encode(IniBytes("Ma")), "TWE-");
    EXPECT_EQ(IniBase64Encode(IniBytes("Man")), "TWFu");
    // The bits give the values 62, 63 and 60, which are "+", "/" and "8"; the dash fills the
    // fourth place.
    EXPECT_EQ(IniBase64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8-");
}

TEST(IniBase64, DecodesPaddedAndLenientText)
{
    EXPECT_TRUE(IniBase64Decode("").empty());
    EXPECT_EQ(IniBase64Decode("TQ--"), IniBytes("M"));
    EXPECT_EQ(IniBase64Decode("TWE-"), IniBytes("Ma"));
    EXPECT_EQ(IniBase64Decode("TWFuTQ--"), IniBytes("ManM"));
    EXPECT_EQ(IniBase64Decode("TWE"), IniBytes("Ma"));  // unpadded tail
    const std::vector<std::uint8_t> expected{0xFB, 0xFF, 0xFF};
    EXPECT_EQ(IniBase64Decode("+///"), expected);
    // A dash is padding only at the end of the text; in front it stands for 62, like "+", and "_"
    // for 63.
    EXPECT_EQ(IniBase64Decode("-___"), expected);
    EXPECT_EQ(IniBase64Decode(".,,,"), expected);
    // "=" is no padding in this format. It counts as an unknown character, so the group still
    // yields three bytes.
    EXPECT_EQ(IniBase64Decode("*A=="), std::vector<std::uint8_t>({0x00, 0x00, 0x00}));  // unknown characters are 0
    // Text the encoder never makes must still stay inside the input.
    EXPECT_TRUE(IniBase64Decode("T").empty());
    EXPECT_EQ(IniBase64Decode("TWFuT").size(), 3u);
}

TEST(IniBase64, PresetSizedRecordRoundTrips)
{
    std::vector<std::uint8_t> record(248);
    std::iota(record.begin(), record.end(), std::uint8_t{7});
    const std::string text = IniBase64Encode(record);
    // 248 bytes are 82 groups of three and 2 bytes over: 83 * 4 = 332 characters, the last one a
    // single dash.
    ASSERT_EQ(text.size(), 332u);
    EXPECT_EQ(text.back(), '-');
    EXPECT_NE(text[330], '-');
    EXPECT_EQ(IniBase64Decode(text), record);
}

TEST(IniFileSearch, KeyIsReadFromTheSelectedSectionOnly)
{
    LoadedIni f("[Settings]\r\nTheme=1\r\n[Other]\r\nTheme=0\r\nOnlyHere=5\r\n");
    ASSERT_TRUE(f.ini.SelectSection("[Settings]"));
    EXPECT_EQ(f.ini.GetNumber("Theme", -1), 1);
    EXPECT_EQ(f.ini.GetNumber("OnlyHere", -1), -1);
    ASSERT_TRUE(f.ini.SelectSection("[Other]"));
    EXPECT_EQ(f.ini.GetNumber("Theme", -1), 0);
    EXPECT_FALSE(f.ini.SelectSection("[Missing]"));
    // A failed SelectSection also gives up the section selected before, so the key falls back to
    // its default.
    EXPECT_EQ(f.ini.GetNumber("Theme", -1), -1);
}

TEST(IniFileSearch, BracketsInsideValuesAndKeyTailsDoNotMislead)
{
    // Sets several traps: a byte order mark before the first header, brackets and a header's name
    // inside values, and XLastPort ahead of LastPort, where a plain text search for the shorter
    // key would return 1 instead of 7.
    LoadedIni f("\xEF\xBB\xBF[Settings]\r\n"
                "ProjectDir=/home/k/Kunden [alt]\r\n"
                "Note=x\r\n[Other] is text\r\n"  // a line that starts with "[" does end the section
                "[Communication]\r\n"
                "Remark=see [Communication]\r\n"
                "XLastPort=1\r\n"
                "LastPort=7\r\n");
    ASSERT_TRUE(f.ini.SelectSection("[Settings]"));
    EXPECT_EQ(f.ini.GetString("ProjectDir", ""), "/home/k/Kunden [alt]");
    EXPECT_EQ(f.ini.GetString("Note", ""), "x");
    ASSERT_TRUE(f.ini.SelectSection("[Communication]"));
    EXPECT_EQ(f.ini.GetNumber("LastPort", 0), 7);
    EXPECT_EQ(f.ini.GetNumber("XLastPort", 0), 1);
    EXPECT_EQ(f.ini.GetString("Remark", ""), "see [Communication]");
}

TEST(IniFileSearch, ValuesConvertOrKeepTheDefault)
{
    LoadedIni f("[S]\r\nA=12\r\nB= -5x\r\nC=+7\r\nD=abc\r\nE=99999999999\r\nF=1yes\r\nG=yes\r\nH=\r\n"
                "L=" + std::string(400, 'v') + "\r\n");
    ASSERT_TRUE(f.ini.SelectSection("[S]"));
    struct NumberCase { const char* key; int expected; };
    // Leading blanks, a plus sign and trailing text are accepted, so " -5x" reads as -5. No
    // digits, an empty value, a number too large for int or a missing key give the default 42.
    for (const NumberCase& c : {NumberCase{"A", 12}, {"B", -5}, {"C", 7}, {"D", 42}, {"E", 42}, {"H", 42},
                                {"Z", 42}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(f.ini.GetNumber(c.key, 42), c.expected);
    }
    // A flag is on when its value starts with 1. Any other value present is off, even an empty
    // one; the default counts only when the key is missing.
    EXPECT_TRUE(f.ini.GetFlag("F", false));
    EXPECT_FALSE(f.ini.GetFlag("G", true));
    EXPECT_FALSE(f.ini.GetFlag("H", true));
    EXPECT_TRUE(f.ini.GetFlag("Z", true));
    EXPECT_EQ(f.ini.GetString("H", "dflt"), "");
    EXPECT_EQ(f.ini.GetString("Z", "dflt"), "dflt");
    // Values are cut at 359 characters when read.
    EXPECT_EQ(f.ini.GetString("L", "").size(), 359u);
}

TEST(IniFileSearch, GeometryIsKeptOnlyOnAScreen)
{
    LoadedIni f("[F]\r\nOn=0,1,100,50,800,600,3\r\nOff=0,0,5000,50,800,600,0\r\nEdge=0,0,1920,0,1,1,0\r\n"
                "Short=0,0,1,2\r\n");
    ASSERT_TRUE(f.ini.SelectSection("[F]"));
    // The second screen lies left of the first, so its x coordinates are negative.
    const std::vector<ScreenArea> screens{{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    EXPECT_EQ(f.ini.ReadGeometry("On", screens), (WindowGeometry{0, 1, 100, 50, 800, 600, 3}));
    EXPECT_TRUE(f.ini.ReadGeometry("Off", screens).IsNone());
    EXPECT_TRUE(f.ini.ReadGeometry("Edge", screens).IsNone());  // right edge is outside
    // Four of the seven numbers are not enough; the entry is dropped whole rather than filled up.
    EXPECT_TRUE(f.ini.ReadGeometry("Short", screens).IsNone());
    EXPECT_TRUE(f.ini.ReadGeometry("On", {}).IsNone());
}

TEST(IniFileWrite, ScrambledValuesAndLongLines)
{
    const std::filesystem::path path = MakeTestFolder("iniwrite") / "w.ini";
    TestIni out;
    out.SetPath(path.string());
    out.BeginOutput();
    out.PutSection("[S]");
    // The 95 printable ASCII characters in order; the first 79 run from the blank to "n" and so
    // include "[".
    const std::string printable = [] {
        std::string all;
        for (int c = 0x20; c < 0x7F; ++c)
            all += static_cast<char>(c);
        return all;
    }();
    out.PutString("Scrambled", printable.substr(0, 79), 0x80);
    out.PutString("Long", std::string(500, 'v'));
    out.PutString("After", "kept");
    ASSERT_TRUE(out.Write());

    const std::string text = ReadFileText(path);
    // Ten is the length of "Scrambled=", so the loop starts at the first stored character.
    const std::size_t scrambled = text.find("Scrambled=") + 10;
    // Any of these characters in the scrambled value would end the line or the text early, or
    // could pass for a section header.
    for (std::size_t i = scrambled; i < scrambled + 79; ++i) {
        const char c = text[i];
        EXPECT_TRUE(c != '\0' && c != '\r' && c != '\n' && c != '[') << i;
    }
    LoadedIni in(text);
    ASSERT_TRUE(in.ini.SelectSection("[S]"));
    // Reading needs the same 0x80 the value was written with.
    EXPECT_EQ(in.ini.GetString("Scrambled", "", 0x80), printable.substr(0, 79));
    EXPECT_EQ(in.ini.GetString("Long", "").size(), 359u - 7u);  // "Long=" and CR LF fit in 359
    // The shortened line before it still got its line break, or this key would not be found.
    EXPECT_EQ(in.ini.GetString("After", ""), "kept");
}

TEST(IniFileWrite, UnwritableFileShowsTheBoxAndKeepsTheOldFile)
{
    // The expected "T189: " comes from the fixture's texts, so they must be in place before the
    // write fails.
    UseFixtureLanguageTexts();
    RecordingUi ui;
    const std::filesystem::path folder = MakeTestFolder("iniwrite");
    TestIni out;
    // The folder in between does not exist, which makes the write fail; the last check makes sure
    // it was not created on the way.
    out.SetPath((folder / "missing" / "w.ini").string());
    out.BeginOutput();
    out.PutString("A", "1");
    EXPECT_FALSE(out.Write());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.shown[0].text.rfind("<" + (folder / "missing" / "w.ini").string() + ">\nT189: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// Damaged means what neither the program nor a hand edit leaves; lines the program does not know
// are no damage.
TEST(DamagedIniText, OnlyBytesNoWriterLeavesAreDamaged)
{
    // The NUL row passes its length because a plain literal would end at the NUL. Its 16
    // characters stop before the final line feed, which alone is no damage. An unfinished last
    // line counts as cut if it has no "=", like "Langu", while "ShowIPortMenu=1" passes as a hand
    // edit.
    const struct {
        const char* name;
        std::string_view text;
        bool damaged;
    } cases[] = {
        {"written by the program", "\xEF\xBB\xBF[Settings]\r\nVersion=2\r\n", false},
        {"unknown lines and sections", "note\n[Settings]\nOld=1\n[Extra]\nfree text\n", false},
        {"empty", "", false},
        {"NUL byte", std::string_view("[Settings]\r\nA=\0\r\n", 16), true},
        {"no section header", "Language=GER\r\n", true},
        {"last line cut", "[Settings]\r\nLangu", true},
        {"cut inside a header", "[Settings]\r\nA=1\r\n[Sett", true},
        {"hand edit without the last line break", "[Settings]\r\nShowIPortMenu=1", false},
        {"cut between its line break's two bytes", "[Settings]\r\nA=1\r", false},
        {"header only inside a line", "x[Settings]\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDamagedIniText(c.text), c.damaged) << c.name;
}
