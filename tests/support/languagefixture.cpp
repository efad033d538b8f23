// languagefixture.cpp — writes and loads the generated language text file of the tests.
#include "tests/support/languagefixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "common/formattexts.h"
#include "common/languagefile.h"
#include "tests/support/testfolders.h"

// Generates language texts that consist of their own number and loads them as the program's texts.
// The file is written on the first use in a process and loaded again on each call. FixtureText
// supplies both the file's entries and the strings tests compare with, so the two cannot drift
// apart.
std::string FixtureText(int n)
{
    std::string text = "T" + std::to_string(n);
    const auto formats = FormatTexts();
    // The binary search relies on FormatTexts being sorted by textNo; a number without an entry
    // there gets no conversions, so 7 would give plain "T7".
    const auto it = std::ranges::lower_bound(formats, n, {}, &FormatTextEntry::textNo);
    if (it != formats.end() && it->textNo == n)
        text += it->conversions;
    return text;
}

void WriteFixtureLanguageFile(const std::filesystem::path& programFolder)
{
    const std::filesystem::path folder = programFolder / "TextFiles";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Texts.txt", std::ios::binary | std::ios::trunc);
    out << "// Generated test texts: entry N reads T<N>.\n";
    // The closing comment ends each entry's search region, as in the program's own files.
    for (int n = 0; n < kFixtureTextCount; ++n)
        out << ",ALL \"" << FixtureText(n) << "\" /* " << n << " */\n";
}

void UseFixtureLanguageTexts()
{
    static const std::filesystem::path programFolder = [] {
        const std::filesystem::path folder = TestRootFolder() / "fixturelanguage";
        WriteFixtureLanguageFile(folder);
        return folder;
    }();
    const TextLoadResult result = LoadLanguageTexts("ENG", programFolder);
    // ASSERT_TRUE leaves only this function, so the calling test carries on after a failed load.
    ASSERT_TRUE(result.loaded) << "fixture language texts did not load";
}
