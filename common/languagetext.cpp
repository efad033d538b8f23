// languagetext.cpp — the loaded language texts and the language they were loaded for.
#include "common/languagetext.h"

#include <algorithm>
#include <atomic>

// Keeps the loaded texts in a plain vector and two language settings in atomics that several
// threads may read. LangText hands out a copy by number.
std::vector<std::string> LanguageText;

namespace {
std::atomic<int> selectedLanguage{kEnglishLanguage};
std::atomic<std::uint32_t> heldLanguages{0};
}  // namespace

int GetLanguageIndex(std::string_view code)
{
    const auto it = std::ranges::find(LanguageTable, code, &LanguageRow::code);
    // Without a match find returns the end, so the result is the row count.
    return static_cast<int>(it - LanguageTable.begin());
}

void ClearLanguageText()
{
    LanguageText.clear();
}

int SelectedLanguageId()
{
    return selectedLanguage.load();
}

void SetSelectedLanguageId(int id)
{
    selectedLanguage.store(id);
}

bool TextFilesHoldLanguage(int id)
{
    // The range test stands before the shift, whose count must stay below 32. The bits 6 hold ids
    // 1 and 2.
    return id >= 0 && id < static_cast<int>(LanguageTable.size()) && (heldLanguages.load() >> id & 1u) != 0;
}

void SetHeldLanguages(std::uint32_t idBits)
{
    heldLanguages.store(idBits);
}

std::string LangText(int n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= LanguageText.size())
        return {};
    return LanguageText[static_cast<std::size_t>(n)];
}
