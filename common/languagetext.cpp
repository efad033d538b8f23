// languagetext.cpp — the loaded language texts and the language they were loaded for.
#include "common/languagetext.h"

#include <algorithm>
#include <atomic>

std::vector<std::string> LanguageText;

namespace {
std::atomic<int> selectedLanguage{kEnglishLanguage};
}  // namespace

int GetLanguageIndex(std::string_view code)
{
    const auto it = std::ranges::find(LanguageTable, code, &LanguageRow::code);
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

std::string LangText(int n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= LanguageText.size())
        return {};
    return LanguageText[static_cast<std::size_t>(n)];
}
