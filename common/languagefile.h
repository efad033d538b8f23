// languagefile.h — reading the language text files into the table of language texts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/userfolders.h"

// What ExtractLanguageText found; the numbers are the kinds written to "misstxt.err".
enum class ExtractResult : int {
    Found = 0,
    Syntax = 1,           // the text's first character stands at column 80 or later
    LanguageMissing = 2,  // the language's code is not in the entry
    NoQuote = 3,          // no opening quote after the code
    RunsOut = 4,          // the text runs into the end of the file
};

// Whether the texts are loaded; when not, main ends the program with exitCode.
struct TextLoadResult {
    bool loaded = true;
    int exitCode = 0;
    std::filesystem::path damaged;   // a text file whose texts could not be read whole
};

// Loads the texts of the language with this code (an unknown code selects English) from every
// "*.txt" but "Blanko.txt" in the folder "TextFiles" of the program folder, in file-name order.
// Without text files, or when a listed file cannot be read, the user is told and the result
// asks for a non-zero exit: a missing file would shift every later text number.
[[nodiscard]] TextLoadResult LoadLanguageTexts(std::string_view code,
                                               const std::filesystem::path& programFolder = ProgramFolder());

// LoadLanguageTexts for the program's start: when a text file is damaged (it holds no entry or a
// NUL byte) or the files hold fewer entries than the program ships, the texts built into the
// program are loaded in their place and the result names the damaged file (the last one when
// the files are only short), so the program stays usable and can say why. Without text files
// the program still ends as LoadLanguageTexts asks.
[[nodiscard]] TextLoadResult LoadProgramTexts(std::string_view code,
                                              const std::filesystem::path& programFolder = ProgramFolder());

// Appends one text per entry of one file; false when a non-empty file holds no entry.
bool ParseLanguageTextFile(std::string_view fileName, std::string_view text);

// The text of one language (16 or any id outside the table: the "ALL" text) of the entry
// that starts at the comma at `entry`.
ExtractResult ExtractLanguageText(std::string& out, std::string_view text, std::size_t entry, int languageId);

// Appends one line for the translators to "misstxt.err" in the program's per-user folder.
void LogMissingText(std::string_view text, std::size_t entry, std::string_view fileName, int entryIndex,
                    ExtractResult kind);
