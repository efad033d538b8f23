// languagetexttests.cpp — reading language text files: entries, fallbacks, the translators' log and load failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/errorpost.h"
#include "tests/support/filetext.h"
#include "common/langformat.h"
#include "common/languagefile.h"
#include "tests/support/languagefixture.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/systemerrortext.h"
#include "tests/support/recordingui.h"
#include "tests/support/workingfolder.h"

namespace {

// Creates the parent folders first, so a test can name a file in a folder that does not exist yet.
// An existing folder is left as it is, and a file of the same name gets the new text.
void WriteFile(const std::filesystem::path& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    WriteFileText(path, text);
}

// Entries in German, English and for all languages, a continued text, and entries that
// lack the chosen language; the header before the first comma is no entry.
constexpr std::string_view kTextsA =
    "// Test texts GER \"no entry\" ENG \"no entry\"\r\n"
    ",GER \"Haus\" ENG \"house\" /* 0 */\r\n"
    ",ALL \"alle\" /* 1 */\n"
    ",GER \"Zeile eins \\\n"
    "      zwei\" ENG \"line one \\\n"
    "                 two\" /* 2 */\n"
    ",GER \"nur deutsch\" /* 3 */\n"
    ",ENG \"a\\nb\" /* 4 */\n";
// The numbering runs on from kTextsA: that text holds the entries 0 to 4, so "b0" becomes number 5
// when both files are loaded in name order.
constexpr std::string_view kTextsB = "// b\n,ALL \"b0\" /* 5 */\n";

// The program's own files lie in its per-user folder, never in the working folder.
std::filesystem::path MissingTextsLog() { return ProgramDataFile("misstxt.err"); }

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Logs left by an earlier test would mix with the new lines, and the tests compare the
        // missing-texts log as a whole.
        for (const char* name : {"misstxt.err", "LogError.txt"})
            std::filesystem::remove(ProgramDataFile(name));
    }
    void TearDown() override
    {
        // Error messages a test has posted are taken out and dropped here, so that they do not
        // turn up in the next test.
        DrainErrorMessages([](const std::string&) {});
        // This check has to run here, while folder_ still exists; the member is destroyed after
        // TearDown.
        for (const char* name : {"misstxt.err", "LogError.txt"})
            EXPECT_FALSE(std::filesystem::exists(folder_.Folder() / name)) << name << " in the working folder";
    }

    // Uses the same "program" folder on every call and does not empty it. A second call in one
    // test overwrites files of the same name, but files under other names stay and would be read
    // as well.
    std::filesystem::path ProgramFolderWith(std::initializer_list<std::pair<const char*, std::string_view>> files)
    {
        const std::filesystem::path program = folder_.Folder() / "program";
        std::filesystem::create_directories(program / "TextFiles");
        for (const auto& [name, text] : files)
            WriteFile(program / "TextFiles" / name, text);
        return program;
    }

    ScopedWorkingFolder folder_{"language"};
    RecordingUi ui_;
};

}  // namespace

TEST(LanguageTable, IndexOfACode)
{
    // Index 16 is the answer for whatever is not one language. Codes must match in full and in
    // case, so "ger" and "ENGL" both give 16, and so does "ALL", which marks a text for all
    // languages.
    const std::pair<const char*, int> cases[] = {
        {"GER", 0}, {"ENG", 1}, {"CHN", 15}, {"ger", 16}, {"ALL", 16}, {"", 16}, {"ENGL", 16},
    };
    for (const auto& [code, index] : cases)
        EXPECT_EQ(GetLanguageIndex(code), index) << code;
}

TEST_F(LanguageFiles, FallbacksKeepTheNumberingAndLogMissingTexts)
{
    // "b" sorts after "a" whatever order the folder lists them in; "Blanko.txt" is never read.
    const auto program = ProgramFolderWith({{"b.txt", kTextsB}, {"a.txt", kTextsA}, {"Blanko.txt", ",ALL \"x\""}});
    // A text missing in the chosen language falls back to English, and to a single blank if
    // English is missing too, so later entries keep their numbers. The log quotes the German text
    // where there is one. For FRA, entry 0 reads "house" and logs "Haus"; entry 3 has German alone
    // and becomes " "; entry 4 has English alone, so its log line ends without a quote.
    const struct {
        const char* code;
        std::vector<std::string> texts;
        const char* missing;
    } cases[] = {
        {"GER",
         {"Haus", "alle", "Zeile eins zwei", "nur deutsch", "a\nb", "b0"},
         "\xEF\xBB\xBF"
         "a.txt, 4, GER: Sprache fehlt\n"},
        {"FRA",
         {"house", "alle", "line one two", " ", "a\nb", "b0"},
         "\xEF\xBB\xBF"
         "a.txt, 0, FRA: Sprache fehlt \"Haus\"\n"
         "a.txt, 2, FRA: Sprache fehlt \"Zeile eins zwei\"\n"
         "a.txt, 3, FRA: Sprache fehlt \"nur deutsch\"\n"
         "a.txt, 4, FRA: Sprache fehlt\n"},
        {"fra",  // an unknown code selects English
         {"house", "alle", "line one two", " ", "a\nb", "b0"},
         "\xEF\xBB\xBF"
         "a.txt, 3, ENG: Sprache fehlt \"nur deutsch\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The log is compared in full, including the byte-order mark at its start, so lines from
        // the case before must not remain.
        std::filesystem::remove(MissingTextsLog());
        ASSERT_TRUE(LoadLanguageTexts(c.code, program).loaded);
        // The list is not cleared between the cases, so this also shows that a load replaces the
        // earlier texts instead of appending to them.
        EXPECT_EQ(LanguageText, c.texts);
        EXPECT_EQ(ReadFileText(MissingTextsLog()), c.missing);
    }
    // The last case asked for "fra", which is no known code, so English is now selected. Six texts
    // are loaded, numbered 0 to 5; numbers on either side of that range read as an empty text
    // instead of failing.
    EXPECT_EQ(SelectedLanguageId(), kEnglishLanguage);
    EXPECT_EQ(LangText(5), "b0");
    EXPECT_EQ(LangText(6), "");
    EXPECT_EQ(LangText(-1), "");
    EXPECT_TRUE(ui_.shown.empty());
}

// Feeds texts straight to the scanner, without files or a folder. A comma outside a comment starts
// an entry, even inside quotes: in x,ALL "a,b" the second comma opens entry 1, which finds no
// language code and becomes a blank with a log line. A comma as the very first character does not
// count, which is why most cases begin with "x".
TEST_F(LanguageFiles, EntryScanTable)
{
    SetSelectedLanguageId(kEnglishLanguage);
    // Marks the exact limit. "x," and 73 blanks fill the offsets 0 to 74, the code and its blank
    // 75 to 78, the quote is at 79 and the text begins at 80, which is refused. One blank fewer
    // puts the text at 79, which is accepted.
    const std::string farText = "x," + std::string(73, ' ') + "ALL \"far\"";  // text starts in column 80
    const std::string nearText = "x," + std::string(72, ' ') + "ALL \"near\"";
    const struct {
        const char* name;
        std::string file;
        bool ok;
        std::vector<std::string> texts;
        const char* missing;  // the line in "misstxt.err" behind the byte-order mark, "" for none
    } cases[] = {
        {"empty file", "", true, {}, ""},
        {"no comma", "ALL \"x\"", false, {}, ""},
        {"comma in a quoted text starts an entry", "x,ALL \"a,b\"", true, {"a,b", " "}, "t, 1, ENG: Sprache fehlt\n"},
        {"a comma that opens the file is stepped over", ",ALL \"a\" /**/,ALL \"b\"", true, {"b"}, ""},
        {"two commas share the next text", "x,,ALL \"t\" /**/,ALL \"u\"", true, {"t", "t", "u"}, ""},
        {"commas in comments do not count", "x// a,b\n/* c,d */,ALL \"t\"", true, {"t"}, ""},
        {"code inside a comment counts", "x,/* ENG \"c\" */", true, {"c"}, ""},
        {"column 80", farText, true, {" "}, "t, 0, ENG: Aufbau / Syntax\n"},
        {"column 79", nearText, true, {"near"}, ""},
        {"no quote", "x,ALL t", true, {" "}, "t, 0, ENG: Text fehlt\n"},
        {"runs out", "x,ALL \"abc", true, {" "}, "t, 0, ENG: Text ung\xFCltig\n"},
        {"escapes", "x,ENG \"a\\rb\\tc\\\"", true, {"a\rb\\tc\\"}, ""},
        {"continuation after a blank", "x,ENG \"a\\ dropped\n  b\"", true, {"ab"}, ""},
        {"a quote behind a continuation ends the text", "x,ENG \"ab\\\n \" /**/,ENG \"c\"", true, {"ab", "c"}, ""},
        {"a backslash behind a continuation is kept", "x,ENG \"a\\\n \\\nb\"", true, {"a\\\nb"}, ""},
        {"chosen language text faulty: blank, no log", "x,ALL \"all\" ENG \"open", true, {" "}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(MissingTextsLog());
        // The whole list is compared below, so the texts of the case before must be gone first.
        ClearLanguageText();
        EXPECT_EQ(ParseLanguageTextFile("t", c.file), c.ok);
        EXPECT_EQ(LanguageText, c.texts);
        // Where nothing is logged, the file has not even a byte-order mark; after the removal
        // above it reads as an empty text.
        EXPECT_EQ(ReadFileText(MissingTextsLog()), *c.missing ? "\xEF\xBB\xBF" + std::string(c.missing) : "");
    }
}

TEST_F(LanguageFiles, MissingLineIsCutToFitTheTranslatorsTool)
{
    SetSelectedLanguageId(kEnglishLanguage);
    // The line is cut to 510 bytes, but its closing quote and line feed are kept. The part up to
    // the opening quote takes 33 bytes and the ending 2, which leaves 475 of the 600 letters.
    const std::string file = "x,GER \"" + std::string(600, 'g') + "\"";
    ClearLanguageText();
    ASSERT_TRUE(ParseLanguageTextFile("long.txt", file));
    const std::string log = ReadFileText(MissingTextsLog());
    // Stops the test before substr(3), which would throw if the log were shorter than its
    // byte-order mark.
    ASSERT_GT(log.size(), 3u);
    const std::string line = log.substr(3);
    EXPECT_EQ(line.size(), 510u);
    EXPECT_EQ(line.substr(0, 34), "long.txt, 0, ENG: Sprache fehlt \"g");
    EXPECT_EQ(line.substr(line.size() - 3), "g\"\n");
}

TEST_F(LanguageFiles, LoadFailuresEndTheProgram)
{
    // This folder is never created, whereas the second case has a TextFiles folder whose single
    // file does not count as a text file. Both must end the same way.
    const auto missingFolder = folder_.Folder() / "nothing";
    const auto onlyBlanko = ProgramFolderWith({{"Blanko.txt", kTextsB}});
    const struct {
        const char* name;
        std::filesystem::path program;
        bool told;
        bool failureExit;
    } cases[] = {
        {"no TextFiles folder", missingFolder, true, true},
        {"only Blanko.txt", onlyBlanko, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases; without this the count below would include the
        // message of the case before.
        ui_.shown.clear();
        const TextLoadResult result = LoadLanguageTexts("GER", c.program);
        EXPECT_FALSE(result.loaded);
        // A nonzero exit code tells the caller to end the program. A damaged file also gives
        // loaded == false, but with exit code 0.
        EXPECT_NE(result.exitCode, 0);
        ASSERT_EQ(ui_.shown.size(), 1u);
        EXPECT_EQ(ui_.shown[0].kind, MessageKind::Severe);
        EXPECT_EQ(ui_.shown[0].text, "Textfiles missing!\nProgram will be aborted!");
    }
}

TEST_F(LanguageFiles, AnUnreadableFileEndsTheProgramInsteadOfShiftingTheNumbers)
{
    const auto program = ProgramFolderWith({{"b.txt", kTextsB}});
    // The link's target does not exist, so "a.txt" is listed in the folder but cannot be opened.
    // It sorts before "b.txt": if it were merely skipped, the texts of "b.txt" would move down to
    // numbers that belong to "a.txt".
    std::filesystem::create_symlink(folder_.Folder() / "gone.txt", program / "TextFiles" / "a.txt");
    const TextLoadResult result = LoadLanguageTexts("GER", program);
    EXPECT_FALSE(result.loaded);
    EXPECT_NE(result.exitCode, 0);
    // Nothing of "b.txt" may remain, although that file is readable.
    EXPECT_TRUE(LanguageText.empty());
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].details, "Text file <a.txt> missing!");
    EXPECT_NE(ReadFileText(ProgramDataFile("LogError.txt")).find("Text file <a.txt> missing! (Code: 0)"), std::string::npos);
}

// The start puts the built-in texts in its place and tells the user; loading alone only names it.
TEST_F(LanguageFiles, AFileWithoutReadableEntryIsNamedAsDamaged)
{
    // The second text contains a zero byte, so its length of 10 is given explicitly; built from
    // the literal alone, the view would end in front of that byte.
    for (const std::string_view text : {std::string_view("GER \"no comma\""), std::string_view(",GER \"a\0b\"", 10)}) {
        const auto program = ProgramFolderWith({{"a.txt", text}, {"b.txt", kTextsB}});
        const TextLoadResult result = LoadLanguageTexts("GER", program);
        EXPECT_FALSE(result.loaded);
        // With loaded false, the exit code 0 and the path in damaged mark a case the caller can
        // recover from, so no message is shown at this point.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.damaged, program / "TextFiles" / "a.txt");
        EXPECT_TRUE(LanguageText.empty());
        EXPECT_TRUE(ui_.shown.empty());
    }
}

// The language menu offers what the files hold: a language with texts of its own, or every
// language when the files hold only texts for all.
TEST_F(LanguageFiles, HeldLanguagesAreThoseTheEntriesName)
{
    constexpr std::string_view kGermanOnly = "// de\n,GER \"ja\" /* 0 */\n";
    struct Case {
        std::vector<std::pair<const char*, std::string_view>> files;
        std::vector<int> held;   // empty: every language
    };
    const Case cases[] = {
        {{{"a.txt", kTextsA}, {"b.txt", kTextsB}}, {kGermanLanguage, kEnglishLanguage}},
        {{{"a.txt", kGermanOnly}}, {kGermanLanguage}},
        {{{"b.txt", kTextsB}}, {}},
    };
    // The folder is emptied for each case. If "a.txt" of the second case stayed, the third would
    // no longer hold just texts for all languages, and its expected result would be wrong.
    const std::filesystem::path program = folder_.Folder() / "program";
    for (const Case& c : cases) {
        std::filesystem::remove_all(program / "TextFiles");
        for (const auto& [name, text] : c.files)
            WriteFile(program / "TextFiles" / name, text);
        ASSERT_TRUE(LoadLanguageTexts("GER", program).loaded);
        for (int id = 0; id < static_cast<int>(LanguageTable.size()); ++id) {
            // An empty list in the table stands for every language, so each id in LanguageTable is
            // then expected to be held.
            const bool expected = c.held.empty() || std::ranges::find(c.held, id) != c.held.end();
            EXPECT_EQ(TextFilesHoldLanguage(id), expected) << c.files.front().first << " language " << id;
        }
    }
    // The last case loaded just texts for all languages, so every valid id is held at this point.
    // Ids outside the table must be refused even then.
    EXPECT_FALSE(TextFilesHoldLanguage(16));
    EXPECT_FALSE(TextFilesHoldLanguage(-1));
}

TEST(SystemErrorTexts, FileErrorsReadInTheProgramsLanguage)
{
    UseFixtureLanguageTexts();
    // The fixture's texts spell out their own number, so the result shows which text was picked.
    // Related errors share one, such as EACCES and EPERM. An error without a text of its own falls
    // back to 1823 with its number appended: EXDEV gives "T1823 18".
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "T1790"}, {EACCES, "T1791"}, {EPERM, "T1791"}, {ENOSPC, "T1792"}, {EDQUOT, "T1792"},
        {EROFS, "T1793"},  {EISDIR, "T1794"}, {ENOTDIR, "T1795"}, {ENAMETOOLONG, "T1796"}, {EBUSY, "T1797"},
        {EIO, "T1798"},    {EXDEV, "T1823 18"}, {0, "T1823 0"},
    };
    for (const auto& [systemError, text] : cases)
        EXPECT_EQ(SystemErrorText(systemError), text) << systemError;
}

TEST(LanguageFormat, ConversionsMustFitTheArguments)
{
    using enum FormatArg;
    // Texts come from files and are used as printf formats, where a conversion that does not match
    // its argument is undefined behaviour. Sizes must match too, so "%d" refuses a Long. A star
    // takes an Int of its own: "%*d" needs two, and "%.*s" with just a String does not fit.
    const struct {
        const char* format;
        std::vector<FormatArg> args;
        bool fits;
    } cases[] = {
        {"plain", {}, true},
        {"100%% sure", {}, true},
        {"%d of %s", {Int, String}, true},
        {"%-5.2f %c %p", {Double, Int, Pointer}, true},
        {"%*d", {Int, Int}, true},
        {"%ld %zu %lld", {Long, Long, Long}, true},
        {"%x", {Int, Int}, true},  // an argument the text leaves out is harmless
        {"%d", {}, false},
        {"%d", {String}, false},
        {"%s", {Int}, false},
        {"%ld", {Int}, false},
        {"%d", {Long}, false},
        {"%n", {Int}, false},
        {"%hn", {Int}, false},
        {"%1$d", {Int}, false},
        {"%lc", {Int}, false},
        {"%Lf", {Double}, false},
        {"%", {Int}, false},
        {"%.*s", {String}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFitsArguments(c.format, c.args), c.fits) << c.format;
}

TEST(LanguageFormat, FormatsOnlyTextsThatFit)
{
    // Calls that do not fit are the point here: the table check would refuse them.
    const FormatCallCheck tableCheck = SetFormatCallCheck(nullptr);
    UseFixtureLanguageTexts();
    EXPECT_EQ(FormatLangText(354, 1, 2), "T354 1 2");
    // Text 354 expects two integers. With a string in first place the raw text is returned, its
    // conversions still in it, instead of being formatted.
    EXPECT_EQ(FormatLangText(354, std::string("1"), 2), "T354 %d %d");
    EXPECT_EQ(FormatLangText(12), "T12");
    // Overwrites an entry of the global list, so the test can use a format of its own under a
    // number that exists.
    LanguageText[12] = "%s: %u%% %c";
    EXPECT_EQ(FormatLangText(12, std::string("Modul"), 50u, 'x'), "Modul: 50% x");
    LanguageText[12] = "%s %n";
    EXPECT_EQ(FormatLangText(12, "a", 1), "%s %n");
    SetFormatCallCheck(tableCheck);
}
