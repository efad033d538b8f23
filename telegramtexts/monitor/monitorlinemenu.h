// monitorlinemenu.h — what the bus monitor's line menu acts on: filter entries for one side or a conversation, and the telegram as text.
#pragma once

#include <array>
#include <string>

#include "protocol/telegram.h"
#include "protocol/telegramclass.h"
#include "telegramtexts/monitor/monitorfilter.h"

// One side of a line: a segment (the project's own may stand as 0 or as its id) and a module.
struct MonitorLineSide {
    int segment = 0;
    int module = 0;
};

// The two entries that give the kind to everything between the clicked side and the other
// (for a side alone, the other is segment 0, module 0: any address), in both directions.
// Segments equal to the project's own are written as 0.
std::array<MonitorFilterEntry, 2> MonitorSideFilterEntries(std::uint8_t kind, MonitorLineSide clicked,
                                                           MonitorLineSide other, int ownSegment, int ownBusId);

// Whether the conversation items apply: not to a telegram to a group, nor when the clicked
// side's segment field is 3 or its module 3 or 4.
bool MonitorConversationItemsActive(const TelegramClass& address, MonitorLineSide clicked);

// The highlight kinds in turn: 4, 5, 6, 7, then 4 again.
std::uint8_t NextMonitorHighlightKind(int& counter);

// "%02X " for every byte within the telegram's length.
std::string MonitorTelegramCopyText(const Telegram& telegram);
