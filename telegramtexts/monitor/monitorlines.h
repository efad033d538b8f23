// monitorlines.h — the bus monitor without its widgets: entries, the lines they show, options, filter and counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "telegramtexts/monitor/monitorentries.h"
#include "telegramtexts/monitor/monitorfilter.h"
#include "telegramtexts/monitor/monitorlinebuilder.h"
#include "telegramtexts/monitor/monitorrebuild.h"
#include "telegramtexts/monitor/monitorrecordingwriter.h"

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
    // While a rebuild runs the record waits, and gets its entry and line after the rebuilt ones.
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
    // The same on a thread of its own: the lines shown stay until TakeRebuiltLines; records
    // that come meanwhile wait for it. A rebuild still running starts over.
    void StartRebuild();
    // Makes the rebuild's thread now, so that no filter change waits for it to be made.
    void MakeRebuildThread() { rebuild_.MakeThread(); }
    // Once the rebuild has ended: its lines become the ones shown, then the records that waited
    // get theirs. True when it has ended (or none runs).
    bool TakeRebuiltLines();
    bool Rebuilding() const { return rebuilding_; }
    // Waits for a running rebuild (or merge) to end and shows its lines.
    void FinishRebuild();
    // Takes records read back from elsewhere in among the entries by time (an entry before a
    // record of the same time), marked not live, and rebuilds every line: both on the rebuild's
    // thread, taken as its lines are. Anything that would stop the rebuild meanwhile waits for
    // the merge to end instead, except a clear or new entries. When there is no room for them
    // all, the lines stay as they were and the records wait in TakeUnmergedRecords.
    void MergeRecords(std::span<const MonitorRecord> records);
    // The records of a merge that found no room for them, taken out.
    std::vector<MonitorRecord> TakeUnmergedRecords();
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
    // Every line unselected; the held conversation stays held.
    void DeselectAll();
    // Whether a line (from 1) is selected; a line out of range is not.
    bool Selected(int line) const;
    // Selects or unselects one line, as the list does for a press or a drag.
    void SelectLine(int line, bool on);

    // The text of a line as the list shows it: format codes ("@C58@.", "@B36", ...), then the
    // columns the options ask for now.
    std::string LineText(int line) const;
    // The same without the marks the search and the pause set (they only add format codes), so
    // that a save's thread may read it while the search marks lines.
    std::string UnmarkedLineText(int line) const;

    // Writes a recording or an export on the writer's thread (see MonitorRecordingWriter), its
    // pieces made by `appendItem` from the entries or the lines: until FinishSave they stay as
    // they are. Records that come meanwhile wait, as during a rebuild; any other change waits
    // for the save to end. A running rebuild ends first (FinishRebuild).
    void StartSave(std::string path, std::string head, std::size_t count, MonitorRecordingWriter::AppendItem appendItem);
    bool Saving() const { return saving_; }
    // The running save, for its progress and cancel, and the last one's error.
    MonitorRecordingWriter& Save() { return writer_; }
    // Waits for the save's end; the records that waited get their lines. How the last save
    // ended, also when a change waited for it before (kRunning when none ran).
    MonitorRecordingWriter::Outcome FinishSave();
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
    MonitorLineList& lines = shown_.lines;
    MonitorCounters& counters = shown_.counters;
    MonitorFilterSet filters;
    std::uint32_t options = MonitorOption::kDefault;
    MonitorConversation conversation;
    bool paused = false;

    MonitorLines(const MonitorLines&) = delete;
    MonitorLines& operator=(const MonitorLines&) = delete;

private:
    // A record or a dropped-records line that came while a rebuild ran.
    struct WaitingRecord {
        MonitorRecord record;
        std::uint16_t flags = 0;
        std::uint64_t dropped = 0;   // not 0: a dropped-records line in place of the record
    };

    MonitorLineRules CurrentRules() const;
    std::string LineTextMarked(int line, std::uint8_t marks) const;
    // Records wait while a rebuild or a save reads the entries.
    bool RecordsWait() const { return rebuilding_ || saving_; }
    // The entry a line shows; null for a summary.
    const MonitorEntry* EntryOf(const MonitorLine& shown) const;
    // Forgets what the decoder knew of the modules and copies what a rebuild starts from.
    MonitorRebuildStart PrepareRebuild() const;
    void AddEntryLine(std::size_t index);
    std::string FormatCodes(const MonitorEntry& entry, int displayClass, std::uint8_t marks) const;
    void TrimLines(MonitorDroppedBlocks* dropped = nullptr);
    // Shows the rebuilt lines (and takes a merge's entries); the thread frees what they replaced.
    void ShowRebuilt(MonitorRebuilt rebuilt);
    // Stops a running rebuild; the old lines stay and the waiting records get their lines. A
    // merge is waited for and shown instead.
    void StopRebuild();
    void AddWaitingRecords();
    std::uint32_t SerialOf(std::size_t index) const;

    // Unselecting every line and selecting a conversation are worked out per line when a line
    // is asked, so a click does not walk a long list. A line's own selection counts when it was
    // set under the current generation (its stamp); older ones go by the last such change:
    // kCleared unselects them, kConversation selects the conversation's lines over what the
    // clearing before it left (the generation before).
    enum class SelectionBase : std::uint8_t { kOwn, kCleared, kConversation };
    bool Selected(const MonitorLine& shown) const;
    void SetSelection(MonitorLine& shown, bool on) const;
    // A new generation; when the stamps run out, every line first takes what it shows.
    void NewSelectionGeneration();
    // Every line's own selection becomes what it shows, unstamped (a walk of every line).
    void SettleSelection();
    bool EveryEntryLineBelongs() const;
    SelectionBase selectionBase_ = SelectionBase::kOwn;
    std::uint8_t selectionGeneration_ = 1;
    MonitorConversation selectedConversation_;
    bool selectsOnlyCommand_ = false;

    std::vector<WaitingRecord> waiting_;
    bool rebuilding_ = false;
    bool merging_ = false;   // the rebuild running merges records in
    std::vector<MonitorRecord> unmerged_;
    std::int64_t anchorKey_ = 0;
    int scrollLine_ = 1;
    std::size_t linesDropped_ = 0;
    bool triggered_ = false;
    bool countersChanged_ = false;
    MonitorRebuild rebuild_;   // declared after the entries it reads, so it stops before they go
    bool saving_ = false;
    MonitorRecordingWriter writer_;   // likewise
};

// The line of an entry without its format codes: date, time, hex, address column and text,
// as the options ask; cut to the line room.
std::string FormatMonitorColumns(const MonitorEntry& entry, std::uint32_t options);
// The part of a line after its first "@." (the whole line without one).
std::size_t MonitorLineBodyStart(const std::string& line);
