// shippedtextstests.cpp — the English and German text files the program ships: complete, and fit for the code that uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/formattexts.h"
#include "common/langformat.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "telegramtexts/nametables.h"

namespace {

// The resources folder of the source tree, which the build copies beside the program.
const std::filesystem::path kProgramFolder = KIV_RESOURCES_DIR;

// The highest number a text is looked up by.
constexpr int kLastText = 2899;

// Texts of the main window and its tick that must read as something.
constexpr int kWindowTexts[] = {0,    240,  241,  244,  252,  263,  282,  345,  346,  347,  611,  612,  617,
                                618,  1510, 1573, 1578, 1579, 1580, 1581, 1582, 1583, 1584, 1585, 1586, 1587,
                                1588, 1589, 1592, 1593, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1601, 1602,
                                1603, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612, 1613, 1615, 1616, 1617,
                                1618, 1619, 1620, 1621, 1622, 1623, 1624, 1625, 1626, 1627, 1628, 1629, 1632,
                                1633, 1637, 1642, 1644, 1645, 1714, 1715, 1716, 1718, 1724, 2586};

// Menu entries: their texts are paths into submenus.
constexpr int kMenuTexts[] = {1579, 1580, 1581, 1582, 1583, 1584, 1585, 1586, 1587, 1588, 1589, 1592, 1593, 1594,
                              1595, 1596, 1597, 1598, 1599, 1606, 1600, 1601, 1602, 1603, 1605, 1607, 1608, 1609,
                              1610, 1611, 1612, 1613, 1616, 1617, 1618, 1619, 1620, 1621, 1622, 1623, 1624, 1625,
                              1626, 1627, 1628, 1629, 1632, 1633, 1637, 1642, 1644, 1645, 2142};

class ShippedTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(LoadLanguageTexts(GetParam(), kProgramFolder).loaded); }
    void TearDown() override { ClearLanguageText(); }
};

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

TEST_P(ShippedTexts, LoadCompleteWithEveryFormatFittingItsTableAndNoOtherConversion)
{
    EXPECT_EQ(SelectedLanguageId(), GetLanguageIndex(GetParam()));
    ASSERT_GT(static_cast<int>(LanguageText.size()), kLastText);
    for (int n : kWindowTexts)
        EXPECT_FALSE(Blank(LangText(n))) << n;
    for (const FormatTextEntry& entry : FormatTexts())
        EXPECT_FALSE(Blank(LangText(entry.textNo))) << entry.textNo;

    for (int n = 0; n < static_cast<int>(LanguageText.size()); ++n) {
        std::vector<FormatArg> kinds;
        const bool parses = FormatConversionKinds(LangText(n), kinds);
        EXPECT_TRUE(parses && kinds == FormatTextArguments(n)) << n << ": \"" << LangText(n) << "\"";
    }
}

TEST_P(ShippedTexts, MenuTextsArePathsAndPanelTogglesAndTopicsFollowTheirRules)
{
    for (int n : kMenuTexts)
        EXPECT_NE(LangText(n).find('/'), std::string::npos) << n;
    // The bus entries share the one "KIV Bus" submenu.
    for (int n : {1599, 1600, 1601, 1602, 1603, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612, 1613, 2142})
        EXPECT_TRUE(LangText(n).starts_with(LangText(1599).substr(0, LangText(1599).find('/') + 1))) << n << ": " << LangText(n);
    // The panel toggles' paths are the panels' labels behind text 1615.
    EXPECT_EQ(LangText(1615) + LangText(1718), LangText(1622));
    EXPECT_EQ(LangText(1615) + LangText(1724), LangText(1623));
    EXPECT_EQ(LangText(1615) + LangText(0), LangText(1624));
    for (int n = 1656; n <= 1664; ++n)
        EXPECT_EQ(LangText(n).front(), static_cast<char>('1' + n - 1656)) << n;
}

// A value source the program has no name for still reads in the language in use.
TEST_P(ShippedTexts, AnUnnamedValueSourceReadsInTheLanguageInUse)
{
    EXPECT_EQ(GetSensorSourceName(0, 0, 14), std::string(GetParam()) == "GER" ? "Unbekannt (0x0E)" : "Unknown (0x0E)");
}

// Notices that once read as a bare heading: each says what happened and what became of the setting.
TEST_P(ShippedTexts, NoticesSayWhatHappenedToTheSetting)
{
    struct Notice {
        int number;
        const char* english;
        const char* german;
    };
    constexpr Notice kNotices[] = {
        {2035, "uses no variable: the regulator stays off", "nutzt keine Variable: der Regler bleibt aus"},
        {2187, "At most two of the three rows can be set to Pulse", "Höchstens zwei der drei Zeilen können auf Impuls"},
    };
    const bool english = std::string(GetParam()) == "ENG";
    for (const Notice& notice : kNotices)
        EXPECT_NE(LangText(notice.number).find(english ? notice.english : notice.german), std::string::npos)
            << notice.number << ": " << LangText(notice.number);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, ShippedTexts, ::testing::Values("ENG", "GER"));

TEST(ShippedTextFiles, EveryEntryHoldsBothLanguagesWithoutCommaOrLanguageCode)
{
    int files = 0;
    std::string codes = "ALL";
    for (const LanguageRow& row : LanguageTable)
        codes += "|" + std::string(row.code);
    const std::regex anyCode("(" + codes + ")");
    // Each language on a line of its own, so a long German text never pushes the English one
    // past the column the loader reads texts from.
    const std::regex entry(R"re(,(GER "([^"\n]*)"\n ENG "([^"\n]*)"|ALL " ") /\* (\d+) \*/\n)re");
    for (const auto& file : std::filesystem::directory_iterator(kProgramFolder / "TextFiles")) {
        ++files;
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        int expected = 0;
        std::size_t covered = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            EXPECT_EQ(std::stoi(m[4]), expected) << m.str();
            for (int language : {2, 3}) {
                EXPECT_EQ(m[language].str().find(','), std::string::npos) << m.str();
                EXPECT_FALSE(std::regex_search(m[language].str(), anyCode)) << m.str();
            }
            covered += static_cast<std::size_t>(m.length());
            ++expected;
        }
        EXPECT_EQ(expected, kLastText + 1);
        // Only entries and comment lines: nothing the loader would read as a further entry.
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), expected);
        EXPECT_GT(covered, 0u);
    }
    EXPECT_EQ(files, 1);
}
