// shownlinetexts.h — the texts of the bus monitor's lines as the list draws them, for tests to search.
#pragma once

#include <string>
#include <vector>

#include "telegramtexts/monitor/monitorlines.h"

inline std::vector<std::string> ShownLineTexts(const MonitorLines& lines)
{
    std::vector<std::string> texts;
    for (int n = 1; n <= lines.LineCount(); ++n)
        texts.push_back(lines.LineText(n));
    return texts;
}
