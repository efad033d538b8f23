// monitorlinebuilder.cpp — an entry's line: stray bytes, the hidden run's summary, the background flip and the conversation's selection.
#include "telegramtexts/monitor/monitorlinebuilder.h"

namespace {

// Turns entries into the monitor's lines, one call per entry, with the running state kept in the
// line set. A hidden entry lengthens the current hidden run, which may show as one summary line. A
// shown entry ends the run, may flip the background, and is appended and counted. Calls must
// follow arrival order, since the run and the time gap depend on the entry before.
constexpr std::int64_t kMonitorAlternationGapMs = 1000;

void AddHiddenToRun(MonitorLineSet& set, std::uint32_t serial, std::uint32_t options)
{
    ++set.hiddenRun;
    if ((options & MonitorOption::kSumHidden) == 0)
        return;
    // Three hidden entries in a row give one line with count 3 and the third's serial. Without
    // lines there is none to update, so one is added even in mid-run.
    if (set.hiddenRun == 1 || set.lines.empty()) {
        set.lines.push_back({serial, set.hiddenRun, 0, MonitorLineKind::kHidden, 0, 0});
        return;
    }
    set.lines.back().count = set.hiddenRun;
    set.lines.back().serial = serial;
}

}  // namespace

bool MonitorConversation::Matches(const TelegramClass& a) const
{
    // A negative source segment means no conversation is chosen.
    if (sourceSegment < 0)
        return false;
    const bool forward = a.sourceSegment == sourceSegment && a.source == source && a.targetSegment == targetSegment &&
                         a.target == target;
    const bool backward = a.sourceSegment == targetSegment && a.source == target && a.targetSegment == sourceSegment &&
                          a.target == source;
    return forward || backward;
}

int AddMonitorEntryLine(const MonitorEntry& entry, std::uint32_t serial, const MonitorLineRules& rules,
                        MonitorLineSet& set)
{
    const TelegramClass& address = entry.address;
    constexpr std::uint32_t kGarbageShown = MonitorOption::kGarbage | MonitorOption::kHex;
    // Returns before AddHiddenToRun, so such a record neither counts in a hidden run nor ends one.
    if (address.category == CategoryGarbage && (rules.options & kGarbageShown) != kGarbageShown)
        return kClassHidden;
    const int displayClass = ClassifyMonitorTelegram(address, entry.record.telegram.bytes[5], rules.options,
                                                     rules.filters, rules.own);
    if (displayClass == kClassHidden) {
        AddHiddenToRun(set, serial, rules.options);
        return kClassHidden;
    }
    set.hiddenRun = 0;
    // The background flips after a gap over a second; the option decides when it is drawn.
    const std::int64_t key = MonitorTimeKey(entry.record.time);
    // A previousKey of 0 means no line was shown yet. A gap of exactly 1000 ms does not flip, 1001
    // ms does.
    if (set.previousKey != 0 && key > set.previousKey + kMonitorAlternationGapMs)
        set.alternate = !set.alternate;
    set.previousKey = key;
    set.lines.push_back({serial, 0, static_cast<std::uint8_t>(displayClass), MonitorLineKind::kEntry,
                         rules.conversation.Matches(address) ? std::uint8_t{1} : std::uint8_t{0},
                         set.alternate ? MonitorLineMark::kAlternate : std::uint8_t{0}});
    set.counters.Count(displayClass, address.category);
    return displayClass;
}

void SelectOnlyLastLine(MonitorLineSet& set)
{
    for (MonitorLine& line : set.lines)
        line.selection = 0;
    // back() on an empty vector is undefined, hence the test.
    if (!set.lines.empty())
        set.lines.back().selection = 1;
}
