// monitorlinebuilder.h — a line of the bus monitor and how an entry becomes one under the options, filters and conversation of the moment.
#pragma once

#include <cstdint>

#include "telegramtexts/monitor/monitorblocks.h"
#include "telegramtexts/monitor/monitorentries.h"
#include "telegramtexts/monitor/monitorfilter.h"

// What a line shows.
enum class MonitorLineKind : std::uint8_t {
    kEntry,     // one telegram
    kHidden,    // the number of hidden telegrams in a run
    kDropped,   // the number of records that never reached the monitor
};

// Bits of MonitorLine::marks.
namespace MonitorLineMark {
inline constexpr std::uint8_t kAlternate = 0x01;    // the background flipped here (shown with the option)
inline constexpr std::uint8_t kHit = 0x02;          // a search hit
inline constexpr std::uint8_t kCurrentHit = 0x04;   // the search hit in view
}  // namespace MonitorLineMark

// A line holds no text: MonitorLines::LineText makes it from the entry when it is drawn.
struct MonitorLine {
    std::uint32_t serial = 0;      // the entry's serial (low bits); a summary: the last entry before it
    std::int32_t count = 0;        // a summary's number of telegrams
    std::uint8_t displayClass = 0;
    MonitorLineKind kind = MonitorLineKind::kEntry;
    std::uint8_t selection = 0;    // bit 0: selected; above it the stamp MonitorLines reads it by
    std::uint8_t marks = 0;
};
static_assert(sizeof(MonitorLine) == 12);

// Lines go from the front in their thousands when the cap is lowered: in blocks that is a few frees.
using MonitorLineList = MonitorBlockList<MonitorLine, 4096>;

// The two addresses of a conversation the user picked; its new lines come selected.
struct MonitorConversation {
    int sourceSegment = -1, source = -1, targetSegment = -1, target = -1, command = -1, data0 = -1;

    bool Matches(const TelegramClass& address) const;
};

// The lines and what building them carries from one entry to the next.
struct MonitorLineSet {
    MonitorLineList lines;
    MonitorCounters counters;
    std::int64_t previousKey = 0;
    bool alternate = false;
    int hiddenRun = 0;
};

// Everything that decides an entry's line. A rebuild on another thread takes a copy, so the
// user may change the filter meanwhile.
struct MonitorLineRules {
    std::uint32_t options = MonitorOption::kDefault;
    MonitorFilterSet filters;
    MonitorConversation conversation;
    MonitorOwnAddress own;
};

// Adds the line of the entry with `serial` to `set`: none for stray bytes the options hide, the
// hidden run's summary for a hidden telegram, else its own line (background mark, selection by
// the conversation) counted in the set's counters. Returns the display class, kClassHidden when
// the entry got no line of its own.
int AddMonitorEntryLine(const MonitorEntry& entry, std::uint32_t serial, const MonitorLineRules& rules,
                        MonitorLineSet& set);
// A trigger line pauses the monitor: it becomes the only selected line of the set.
void SelectOnlyLastLine(MonitorLineSet& set);
