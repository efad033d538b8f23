// helppagewordstests.cpp — the help pages use the words the program shows: the output command's page names its modes and controls, and the monitor's page calls a conversation what the line menu calls it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/languagefile.h"
#include "common/languagetext.h"
#include "tests/support/languagefixture.h"

namespace {

struct PageLanguage {
    const char* code;
    const char* folder;
};
constexpr PageLanguage kPageLanguages[] = {{"GER", "de"}, {"ENG", "en"}};

std::string ShippedPage(const PageLanguage& language, const std::string& page)
{
    const std::filesystem::path path = std::filesystem::path(KIV_RESOURCES_DIR) / "help" / language.folder / page;
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The output command's mode items, then the labels its panel shows in one mode or another.
constexpr int kOutputPanelWords[] = {1007, 1008, 1293, 938, 1294, 1295, 1296, 1297, 1299, 1298, 1302, 1303,
                                     237, 295, 1304, 1305, 1307, 1308, 1310, 1309, 1300, 608, 609, 610};

TEST(HelpPageWords, TheOutputCommandsPageNamesEveryModeAndControlOfItsPanel)
{
    for (const PageLanguage& language : kPageLanguages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(LoadLanguageTexts(language.code, KIV_RESOURCES_DIR).loaded);
        const std::string page = ShippedPage(language, "Kommando_Ausgang.htm");
        ASSERT_FALSE(page.empty());
        for (int text : kOutputPanelWords)
            EXPECT_NE(page.find(LangText(text)), std::string::npos) << text << " \"" << LangText(text) << '"';
    }
    UseFixtureLanguageTexts();
}

TEST(HelpPageWords, TheMonitorsPageCallsAConversationWhatTheLineMenuCallsIt)
{
    for (const PageLanguage& language : kPageLanguages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(LoadLanguageTexts(language.code, KIV_RESOURCES_DIR).loaded);
        const std::string showOnly = LangText(1542);   // "Show only this conversation"
        const std::string noun = showOnly.substr(showOnly.rfind(' ') + 1);
        const std::string page = ShippedPage(language, "Bus_Monitor2.htm");
        EXPECT_NE(page.find(noun), std::string::npos) << noun;
        EXPECT_EQ(page.find("Gespräch"), std::string::npos);
    }
    UseFixtureLanguageTexts();
}

}  // namespace
