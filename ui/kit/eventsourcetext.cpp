// eventsourcetext.cpp — event source codes as text: keys, inputs in three kinds, three fixed sources and table keys.
#include "ui/kit/eventsourcetext.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "ui/kit/kittexts.h"

namespace {

// A run of codes shown as "<first> <number> <last>", the number counted from `firstNumber`.
struct EventSourceRun {
    int firstCode;
    int lastCode;
    int prefixText;
    int suffixText;
};
constexpr EventSourceRun kEventSourceRuns[] = {
    {1, 4, Text::kOutput, Text::kOn}, {5, 8, Text::kOutput, Text::kOff}, {10, 17, Text::kRelay, Text::kOn}, {20, 27, Text::kRelay, Text::kOff}, {30, 37, Text::kRelay, Text::kToggles},
};
constexpr int kFixedSourceTexts[] = {Text::kSensor1, Text::kSensor2, Text::kSensor3};   // codes 40, 41, 42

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
        return fmt::format("{} {}{:d} {}", LangText(Text::kPanelKey), table, code % 10 + 1, LangText(Text::kShort));
    }
    return {};
}
