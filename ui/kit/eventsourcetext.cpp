// eventsourcetext.cpp — event source codes as text: keys, inputs in three kinds, three fixed sources and table keys.
#include "ui/kit/eventsourcetext.h"

#include <fmt/format.h>

#include "common/languagetext.h"

namespace {

// A run of codes shown as "<first> <number> <last>", the number counted from `firstNumber`.
struct EventSourceRun {
    int firstCode;
    int lastCode;
    int prefixText;
    int suffixText;
};
constexpr EventSourceRun kEventSourceRuns[] = {
    {1, 4, 275, 308}, {5, 8, 275, 309}, {10, 17, 285, 308}, {20, 27, 285, 309}, {30, 37, 285, 310},
};
constexpr int kFixedSourceTexts[] = {2215, 2216, 2217};   // codes 40, 41, 42
constexpr int kTableKeyText = 289;
constexpr int kTableKeyEventText = 297;

}  // namespace

std::string FormatEventSourceText(int code)
{
    if (code == 0)
        return "---";
    for (const EventSourceRun& run : kEventSourceRuns)
        if (code >= run.firstCode && code <= run.lastCode)
            return fmt::format("{} {:d} {}", LangText(run.prefixText), code - run.firstCode + 1, LangText(run.suffixText));
    if (code >= 40 && code <= 42)
        return LangText(kFixedSourceTexts[code - 40]);
    // Keys of tables A to D: codes 50-57, 60-67, 70-77, 80-87.
    if (code >= 50 && code <= kLastEventSource && code % 10 <= 7) {
        const char table = static_cast<char>('A' + (code / 10 - 5));
        return fmt::format("{} {}{:d} {}", LangText(kTableKeyText), table, code % 10 + 1, LangText(kTableKeyEventText));
    }
    return {};
}
