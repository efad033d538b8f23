// languagetext.h — the table of language texts: text N is what the user sees for number N.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LanguageRow {
    int id;
    std::string_view code;
};

// The user-interface languages; "ALL" marks a text that serves every language.
inline constexpr std::array<LanguageRow, 16> LanguageTable{{
    {0, "GER"}, {1, "ENG"}, {2, "FRA"}, {3, "ITA"}, {4, "SPA"}, {5, "CAT"}, {6, "POR"}, {7, "SWE"},
    {8, "UNG"}, {9, "TRK"}, {10, "POL"}, {11, "CZE"}, {12, "SVK"}, {13, "ROM"}, {14, "RUS"}, {15, "CHN"},
}};
inline constexpr int kGermanLanguage = 0;
inline constexpr int kEnglishLanguage = 1;
inline constexpr std::string_view kAllLanguagesCode = "ALL";

// Filled once at start-up before the worker threads run; read-only, and read without a lock, afterwards.
extern std::vector<std::string> LanguageText;

// The position of the language with exactly this code (case counts); 16 when there is none.
int GetLanguageIndex(std::string_view code);

void ClearLanguageText();

// The language the texts were loaded for.
int SelectedLanguageId();
void SetSelectedLanguageId(int id);

// Whether the loaded text files hold texts of this language (an id of LanguageTable); a file
// whose entries are all "ALL" texts serves every language.
bool TextFilesHoldLanguage(int id);
void SetHeldLanguages(std::uint32_t idBits);   // bit n: language id n

// Language text n; a number beyond the loaded texts reads as an empty text.
std::string LangText(int n);
