// monitorlines.h — the bus monitor without its widgets: entries, the lines they show, options, filter and counters.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

#include "telegramtexts/monitorentries.h"
#include "telegramtexts/monitorfilter.h"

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
    bool selected = false;
    std::uint8_t marks = 0;
};
static_assert(sizeof(MonitorLine) == 12);

// The two addresses of a conversation the user picked; its new lines come selected.
struct MonitorConversation {
    int sourceSegment = -1, source = -1, targetSegment = -1, target = -1, command = -1, data0 = -1;

    bool Matches(const TelegramClass& address) const;
};

// The lines and what building them carries from one entry to the next.
struct MonitorLineSet {
    std::deque<MonitorLine> lines;
    MonitorCounters counters;
    std::int64_t previousKey = 0;
    bool alternate = false;
    int hiddenRun = 0;
};

// Everything the monitor panel shows, kept and changed without a widget, so that the lines can
// be built, filtered and checked headless. Lines are numbered from 1 as the list shows them.
// The entries are capped (SetLineCap): the oldest go, and the lines that showed them with them.
class MonitorLines {
    MonitorLineSet shown_;   // first: the public references below name its parts

public:
    // The entry list's first step of room (see MonitorEntryList).
    explicit MonitorLines(std::size_t firstCapacity = MonitorEntryList::kFirstCapacity,
                          std::size_t lineCap = MonitorEntryList::kNoLimit);

    // The live feed's step: room for the record, the entry and its line (the record's repeat
    // count marks its hex column). False when no room could be made: the record is dropped.
    bool AddRecord(const MonitorRecord& record, std::uint16_t flags = 0);
    // One line telling that `count` records never reached the monitor (the screen did not keep
    // up); a line without an entry, so a rebuild of the lines leaves it out.
    void AddDroppedLine(std::uint64_t count);
    // Keeps at most `cap` entries; the oldest go at once when more are held.
    void SetLineCap(std::size_t cap);
    // Takes the entries of a loaded recording in place of the held ones; the lines follow
    // with the next rebuild.
    void TakeEntries(MonitorEntryList loaded);
    // Before a rebuild: the line at the top of the view keeps its place unless the view
    // follows the end (live and running) or the list is empty.
    void ComputeScrollAnchor(int topLine, bool followsEnd);
    // Rebuilds every line from the entries at once (after a filter or option change).
    void ApplyFilter();
    // The same in steps: the lines shown stay, and new records still get lines among them,
    // until the rebuild has reached the last entry; then its lines are shown.
    void StartRebuild();
    // Builds lines for about `budget` (at least 1024 entries); true once the rebuild is done
    // and its lines are the ones shown.
    bool ContinueRebuild(std::chrono::steady_clock::duration budget);
    bool Rebuilding() const { return rebuilding_; }
    // The lines a stepped rebuild replaced go in steps too: a million of them take a
    // millisecond to free. Frees them for about `budget`; true once none is left.
    bool ReleaseRetiredLines(std::chrono::steady_clock::duration budget);
    bool HoldsRetiredLines() const { return !retired_.empty(); }
    // Takes records read back from elsewhere in among the entries by time (an entry before a
    // record of the same time), marked not live, and rebuilds every line. False, with nothing
    // changed, when there is no room for them all.
    bool MergeRecords(std::span<const MonitorRecord> records);
    // Sets or clears one option bit. True when every line must be rebuilt (ApplyFilter, after
    // the caller's scroll anchor); the column and background options only need a redraw. A
    // column change while stray bytes are shown takes the stray-bytes option out of the word.
    bool ChangeOption(std::uint32_t bit, bool on);
    // No entries, no lines, not paused, counters and the hidden run reset.
    void Clear();
    // A click on a line: its conversation becomes the held one and its lines in both directions
    // are selected; a click on the held one lets it go and deselects everything. When every line
    // belongs to it, only the lines of the clicked command and first data byte stay selected.
    // A line without an entry (a summary) does nothing.
    void SelectConversation(int line);

    // The text of a line as the list shows it: format codes ("@C58@.", "@B36", ...), then the
    // columns the options ask for now.
    std::string LineText(int line) const;
    // The entry a line shows; null for a summary or a line out of range.
    const MonitorEntry* EntryOfLine(int line) const;
    // Clears the search marks of every line.
    void ClearMarks(std::uint8_t marks);

    // Since the last call: a trigger paused the monitor (its line is the last, selected);
    // the counters changed while their text was to follow; lines went from the front at the cap.
    bool TakeTrigger();
    bool TakeCountersChanged();
    std::size_t TakeLinesDropped();

    int LineCount() const { return static_cast<int>(lines.size()); }
    // The line of the view's top after a rebuild (1 when there is no anchor).
    int ScrollLine() const { return scrollLine_; }

    MonitorEntryList entries;
    std::deque<MonitorLine>& lines = shown_.lines;
    MonitorCounters& counters = shown_.counters;
    MonitorFilterSet filters;
    std::uint32_t options = MonitorOption::kDefault;
    MonitorConversation conversation;
    bool paused = false;

    MonitorLines(const MonitorLines&) = delete;
    MonitorLines& operator=(const MonitorLines&) = delete;

private:
    void AddEntryLine(std::size_t index, MonitorLineSet& set, bool batched);
    void AddHiddenToRun(MonitorLineSet& set, std::uint32_t serial);
    void AddShownLine(std::size_t index, int displayClass, std::uint8_t marks, MonitorLineSet& set);
    std::string FormatCodes(const MonitorEntry& entry, int displayClass, std::uint8_t marks) const;
    void TrimLines(MonitorLineSet& set);
    void TrimToEntries();
    void FinishRebuild();
    std::uint32_t SerialOf(std::size_t index) const;

    MonitorLineSet rebuilt_;
    std::deque<MonitorLine> retired_;   // the lines the last rebuild replaced, not yet freed
    bool rebuilding_ = false;
    std::uint64_t rebuildNext_ = 0;   // the serial of the next entry the rebuild takes
    std::int64_t anchorKey_ = 0;
    int scrollLine_ = 1;
    int rebuiltScrollLine_ = 1;
    std::size_t linesDropped_ = 0;
    bool triggered_ = false;
    bool countersChanged_ = false;
};

// The line of an entry without its format codes: date, time, hex, address column and text,
// as the options ask; cut to the line room.
std::string FormatMonitorColumns(const MonitorEntry& entry, std::uint32_t options);
// The part of a line after its first "@." (the whole line without one).
std::size_t MonitorLineBodyStart(const std::string& line);
