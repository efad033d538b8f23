// monitorlines.h — the bus monitor without its widgets: entries, the lines they show, options, filter and counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "telegramtexts/monitorentries.h"
#include "telegramtexts/monitorfilter.h"

// The line that counts the records the screen did not keep up with: "%d lines dropped".
inline constexpr int kDroppedLinesText = 2388;

struct MonitorLine {
    std::string text;          // format codes ("@C58@.", "@B36", ...) and the columns
    std::int32_t entry = -1;   // index of the entry it shows; -1 for a summary of hidden or dropped telegrams
    bool selected = false;
};

// The two addresses of a conversation the user picked; its new lines come selected.
struct MonitorConversation {
    int sourceSegment = -1, source = -1, targetSegment = -1, target = -1, command = -1, data0 = -1;

    bool Matches(const TelegramClass& address) const;
};

// Everything the monitor panel shows, kept and changed without a widget, so that the lines can
// be built, filtered and checked headless. Lines are numbered from 1 as the list shows them.
class MonitorLines {
public:
    // The entry list's first step of room (see MonitorEntryList).
    explicit MonitorLines(std::size_t firstCapacity = MonitorEntryList::kFirstCapacity);

    // The live feed's step: room for the record, the entry and its line (the record's repeat
    // count marks its hex column). False when no room could be made: the record is dropped.
    bool AddRecord(const MonitorRecord& record, std::uint16_t flags = 0);
    // One line telling that `count` records never reached the monitor (the screen did not keep
    // up); a line without an entry, so a rebuild of the lines leaves it out.
    void AddDroppedLine(std::uint64_t count);
    // Builds the line of entries[index], or counts it as hidden. Batched calls leave the
    // counter text alone (see CountersChanged).
    void AddEntryLine(std::size_t index, bool batched);
    // Before a rebuild: the line at the top of the view keeps its place unless the view
    // follows the end (live and running) or the list is empty.
    void ComputeScrollAnchor(int topLine, bool followsEnd);
    // Rebuilds every line from the entries (after a filter or option change).
    void ApplyFilter();
    // Takes records read back from elsewhere in among the entries by time (an entry before a
    // record of the same time), marked not live, and rebuilds every line. False, with nothing
    // changed, when there is no room for them all.
    bool MergeRecords(std::span<const MonitorRecord> records);
    // Puts in or takes out the date, hex and module-name columns of every line, in place.
    void RebuildLineColumns();
    // Adds or removes the alternating background of every line, in place, as the option now says.
    void RebuildAlternation();
    // Sets or clears one option bit and changes the lines in place where the option allows it.
    // True when every line must be rebuilt (ApplyFilter, after the caller's scroll anchor).
    // A column change while stray bytes are shown takes the stray-bytes option out of the word.
    bool ChangeOption(std::uint32_t bit, bool on);
    // No entries, no lines, not paused, counters and the hidden run reset.
    void Clear();
    // A click on a line: its conversation becomes the held one and its lines in both directions
    // are selected; a click on the held one lets it go and deselects everything. When every line
    // belongs to it, only the lines of the clicked command and first data byte stay selected.
    // A line without an entry (a summary) does nothing.
    void SelectConversation(int line);

    // Since the last call: a trigger paused the monitor (its line is the last, selected);
    // the counters changed while their text was to follow.
    bool TakeTrigger();
    bool TakeCountersChanged();

    int LineCount() const { return static_cast<int>(lines.size()); }
    // The line of the view's top after a rebuild (1 when there is no anchor).
    int ScrollLine() const { return scrollLine_; }

    MonitorEntryList entries;
    std::vector<MonitorLine> lines;
    MonitorFilterSet filters;
    MonitorCounters counters;
    std::uint32_t options = MonitorOption::kDefault;
    MonitorConversation conversation;
    bool paused = false;

private:
    std::string FormatCodes(const MonitorEntry& entry, int displayClass);
    void AddHiddenToRun();
    void AddShownLine(std::size_t index, int displayClass, std::string text);
    std::string RebuiltColumns(const MonitorEntry& entry, std::string body) const;

    std::int64_t previousKey_ = 0;
    bool alternate_ = false;
    int hiddenRun_ = 0;
    std::int64_t anchorKey_ = 0;
    int scrollLine_ = 1;
    bool triggered_ = false;
    bool countersChanged_ = false;
};

// The line of an entry without its format codes: date, time, hex, address column and text,
// as the options ask; cut to the line room.
std::string FormatMonitorColumns(const MonitorEntry& entry, std::uint32_t options);
// The part of a line after its first "@." (the whole line without one).
std::size_t MonitorLineBodyStart(const std::string& line);
