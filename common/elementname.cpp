// elementname.cpp — the display name of a module element (output, key, key command ...) for dialogs and reports.
#include "common/elementname.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "common/commontexts.h"
#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"

namespace {

// The kinds named "<text> <number>".
struct KindText {
    int kind;
    int textNo;
};
constexpr KindText kNumberedKinds[] = {
    {1, Text::kOutput},   // output
    {2, Text::kRelay},   // relay
    {3, Text::kBinaryInput},   // binary-sensor input
    {5, Text::kRegulators},   // regulator
    {8, Text::kLED},   // lamp
    {9, Text::kLogicSum},   // sum
    {10, Text::kTransponder},  // transponder code
    {11, Text::kLightScene},
};
static_assert(std::ranges::is_sorted(kNumberedKinds, {}, &KindText::kind));

// Key tables are lettered from A. A number no table has shows as '?', never as a byte that
// would break the UTF-8 of the text.
char TableLetter(int table)
{
    return table >= 0 && table < 26 ? static_cast<char>('A' + table) : '?';
}

int PressText(int press)
{
    if (press == 0)
        return Text::kShort;
    return press == 1 ? Text::kPressed : Text::kReleased;
}

}  // namespace

std::string FormatElementName(int kind, int number, int sub, int third, int fourth)
{
    const auto named = std::ranges::lower_bound(kNumberedKinds, kind, {}, &KindText::kind);
    if (named != std::end(kNumberedKinds) && named->kind == kind)
        return fmt::format("{} {}", LangText(named->textNo), number + 1);
    switch (kind) {
    case 4:
        return FormatLangText(Text::kVariable, number + 1);
    case 6:
        return FormatLangText(Text::kThresholdNamedTitle, number + 1);
    case 7:
        return fmt::format("{} {} {} {}", LangText(Text::kThreshold_340), number + 1, LangText(Text::kInput), sub + 1);
    case 12:
        return fmt::format("{} {} {} {}", LangText(Text::kLightScene), number + 1, LangText(Text::kSceneEntry), sub + 1);
    case 13:
        return fmt::format("{} {}{}", LangText(Text::kPanelKey), TableLetter(number), sub + 1);
    case 14:
        return fmt::format("{} {}{}.{}", LangText(Text::kPanelKey), TableLetter(number), sub + 1, third + 1);
    case 15:
        return fmt::format("{} {}{},{} {}", LangText(Text::kPanelKey), TableLetter(number), sub + 1, third + 1,
                           LangText(PressText(fourth)));
    default:
        return {};
    }
}
