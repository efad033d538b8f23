// languagemixtests.cpp — no German in the English interface and no English in the German one: the
// shipped wordings, and labels the code would show without going through the language texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/languagefile.h"
#include "common/languagetext.h"

namespace {

const std::filesystem::path kMixResources = KIV_RESOURCES_DIR;
const std::filesystem::path kMixSourceRoot = kMixResources.parent_path();

std::string MixFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Words that give one language away in the other. Words both languages share ("in", "Status",
// "Segment") and names (of languages, products, units) are no evidence and are left out.
const std::regex kGermanEvidence(
    "\xC3\xA4|\xC3\xB6|\xC3\xBC|\xC3\x84|\xC3\x96|\xC3\x9C|\xC3\x9F|"   // ä ö ü Ä Ö Ü ß
    R"(\b(und|oder|nicht|mit|der|die|das|ein|eine|kein|keine|von|zu|auf|aus|wird|werden|ist|bitte|Bitte|)"
    R"(Datei|Fehler|Taste|Modus|Zeit|Wert|Ausgang|Eingang|Gruppe|Ja|Nein|Abbrechen|Schlie)\b)");
const std::regex kEnglishEvidence(
    R"(\b(the|The|and|of|with|is|are|not|could|please|Please|Close|Cancel|Save|Open|Error|file|File|)"
    R"(bytes|from|for|Yes|No|Warning|Quit)\b)");

class ShippedWording : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(LoadLanguageTexts(GetParam(), kMixResources).loaded); }
    void TearDown() override { ClearLanguageText(); }
};

}  // namespace

TEST_P(ShippedWording, HoldsNoWordOfTheOtherLanguage)
{
    const bool english = SelectedLanguageId() == kEnglishLanguage;
    const std::regex& evidence = english ? kGermanEvidence : kEnglishEvidence;
    // The language menu names each language in its own words.
    const std::set<int> ownNames = {1629, 1632, 1633, 1637};
    for (int n = 0; n < static_cast<int>(LanguageText.size()); ++n) {
        if (ownNames.contains(n))
            continue;
        std::smatch found;
        const std::string& text = LanguageText[static_cast<std::size_t>(n)];
        EXPECT_FALSE(std::regex_search(text, found, evidence))
            << GetParam() << " text " << n << " \"" << text << "\" holds \"" << found.str() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, ShippedWording, ::testing::Values("ENG", "GER"));

// A label, tooltip or menu item the screen code writes as a literal bypasses the language texts.
// Only language-neutral literals pass: units, the program's name, bus and variable
// names, the DALI terms, a group's name that is never drawn, and the title of the box that reports
// missing text files.
TEST(LiteralLabels, TheScreenCodeShowsNoWordingOfItsOwn)
{
    const std::set<std::string> neutral = {"OK",      "60 Hz",
                                           "50 Hz",   "KIV-VEK+", "VEK+",   "topBoxGroup", "Fatal error",
                                           "24 V AC", "24 V DC", "LED",     "DALI",        "TVar",
                                           "R1Var",   "R2Var",   "Byte1",       "Byte2",
                                           "20 ms",   "500 ms"};
    // A literal in a call that sets what a widget shows, or as a widget's constructor label.
    const std::regex shown(
        R"re(\b(?:label|copy_label|tooltip|copy_tooltip|AddItem|add|fl_message|fl_alert|fl_choice)\((?:[^()"]*,\s*)?"([^"]*)")re"
        R"re(|\bnew\s+(?:Fl_|KIV)\w+\([^;"]*"([^"]*)"\))re");
    const std::regex word("[A-Za-z]{2}");
    int files = 0;
    for (const char* folder : {"ui", "kivelements"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kMixSourceRoot / folder)) {
            if (entry.path().extension() != ".cpp")
                continue;
            ++files;
            std::istringstream lines(MixFileText(entry.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                for (auto it = std::sregex_iterator(line.begin(), line.end(), shown); it != std::sregex_iterator();
                     ++it) {
                    const std::string literal = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
                    EXPECT_TRUE(neutral.contains(literal) || !std::regex_search(literal, word))
                        << entry.path().filename().string() << ":" << number << " shows \"" << literal << "\"";
                }
            }
        }
    }
    EXPECT_GT(files, 20);
}

// German wording in the code would reach English users whatever the language: every sentence a
// user reads comes from the text files. Log lines and comments do not count.
TEST(LiteralLabels, NoGermanWordingOutsideTheTextFiles)
{
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    const std::regex escapedUmlaut(R"(\\xC3\\x(A4|B6|BC|84|96|9C|9F))");
    // Words that are data, not wording: the support team's form keys, and the built-in template
    // folder names as any language stored them.
    const std::set<std::string> dataFiles = {"feedbackform.cpp", "templatesinifile.cpp", "holidayregions.cpp"};
    int files = 0;
    for (const char* folder : {"common", "telegramtexts", "database", "buscommunication", "kivelements", "ui"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kMixSourceRoot / folder)) {
            if ((entry.path().extension() != ".cpp" && entry.path().extension() != ".h") ||
                dataFiles.contains(entry.path().filename().string()))
                continue;
            ++files;
            std::istringstream lines(MixFileText(entry.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                if (line.find("LOG") != std::string::npos || line.find_first_not_of(' ') == line.find("//"))
                    continue;
                for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator();
                     ++it) {
                    const std::string text = (*it)[1].str();
                    EXPECT_FALSE(std::regex_search(text, kGermanEvidence) || std::regex_search(text, escapedUmlaut))
                        << entry.path().filename().string() << ":" << number << " \"" << text << "\"";
                }
            }
        }
    }
    EXPECT_GT(files, 100);
}

// The system's error wording follows the system's language; the user reads the program's own.
TEST(LiteralLabels, SystemErrorWordingOnlyReachesTheLog)
{
    const std::regex systemWording(R"(\b(?:std::)?(?:strerror|zip_strerror)\()");
    for (const char* folder : {"common", "database", "buscommunication", "kivelements", "ui"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kMixSourceRoot / folder)) {
            if (entry.path().extension() != ".cpp")
                continue;
            std::istringstream lines(MixFileText(entry.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                if (std::regex_search(line, systemWording)) {
                    EXPECT_NE(line.find("LOG"), std::string::npos)
                        << entry.path().filename().string() << ":" << number << ": " << line;
                }
            }
        }
    }
}
