// elementname.cpp — the display name of a module element (output, key, key command ...) for dialogs and reports.
#include "common/elementname.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"

namespace {

constexpr int kLightSceneTableText = 2348;

// The kinds named "<text> <number>".
struct KindText {
    int kind;
    int textNo;
};
constexpr KindText kNumberedKinds[] = {
    {1, 275},   // output
    {2, 285},   // relay
    {3, 320},   // binary-sensor input
    {5, 286},   // regulator
    {8, 341},   // lamp
    {9, 321},   // sum
    {10, 288},  // transponder code
    {11, kLightSceneTableText},
};
static_assert(std::ranges::is_sorted(kNumberedKinds, {}, &KindText::kind));

constexpr int kVariableFormat = 353;
constexpr int kRegisterFormat = 2318;
constexpr int kThresholdRegisterText = 340;
constexpr int kThresholdNameText = 294;
constexpr int kLightSceneText = 2349;
constexpr int kKeyText = 289;
constexpr int kShortPressText = 297;
constexpr int kLongPressText = 299;
constexpr int kReleaseText = 300;

// Key tables are lettered from A. A number no table has shows as '?', never as a byte that
// would break the UTF-8 of the text.
char TableLetter(int table)
{
    return table >= 0 && table < 26 ? static_cast<char>('A' + table) : '?';
}

int PressText(int press)
{
    if (press == 0)
        return kShortPressText;
    return press == 1 ? kLongPressText : kReleaseText;
}

}  // namespace

std::string FormatElementName(int kind, int number, int sub, int third, int fourth)
{
    const auto named = std::ranges::lower_bound(kNumberedKinds, kind, {}, &KindText::kind);
    if (named != std::end(kNumberedKinds) && named->kind == kind)
        return fmt::format("{} {}", LangText(named->textNo), number + 1);
    switch (kind) {
    case 4:
        return FormatLangText(kVariableFormat, number + 1);
    case 6:
        return FormatLangText(kRegisterFormat, number + 1);
    case 7:
        return fmt::format("{} {} {} {}", LangText(kThresholdRegisterText), number + 1, LangText(kThresholdNameText), sub + 1);
    case 12:
        return fmt::format("{} {} {} {}", LangText(kLightSceneTableText), number + 1, LangText(kLightSceneText), sub + 1);
    case 13:
        return fmt::format("{} {}{}", LangText(kKeyText), TableLetter(number), sub + 1);
    case 14:
        return fmt::format("{} {}{}.{}", LangText(kKeyText), TableLetter(number), sub + 1, third + 1);
    case 15:
        return fmt::format("{} {}{},{} {}", LangText(kKeyText), TableLetter(number), sub + 1, third + 1,
                           LangText(PressText(fourth)));
    default:
        return {};
    }
}
