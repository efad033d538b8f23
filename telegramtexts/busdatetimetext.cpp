// busdatetimetext.cpp — the text of the date and time telegram a module sends.
#include <array>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "common/busdatetime.h"
#include "common/datetimetext.h"
#include "common/languagetext.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Shows the time stamp of a 20-byte telegram in local time, followed by two more decoded values
// and an optional flag text. Each step that fails returns early, so the placeholder stays until
// the whole text is ready.
void DecodeBusDateTimeText(const CommandInput& in, TextBuffer& out)
{
    if (in.length != 20)
        return;
    std::array<std::uint8_t, kBusDateTimeLength> frame{};
    // P(0) is the command code, so the decoded frame begins with the code and not with p1.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = in.P(static_cast<int>(i));
    const std::optional<BusDateTime> stamp = DecodeBusDateTime(frame);
    if (!stamp || stamp->time < 0)
        return;
    const std::time_t time = static_cast<std::time_t>(stamp->time);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return;
    std::string text = FormatAscTime(local);   // the program's own, locale-free asctime form
    // A trailing line break would separate the time from the values in brackets added below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return;
    text = fmt::format("{} ({}/{})", text, stamp->byte1, stamp->value7);
    if (stamp->flag)
        text += ' ' + LangText(Text::kTime_1069);
    out.Assign(text);
}
