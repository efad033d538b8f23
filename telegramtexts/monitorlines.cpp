// monitorlines.cpp — how an entry becomes a line of the bus monitor, how all lines are rebuilt in steps, and a line's text when it is drawn.
#include "telegramtexts/monitorlines.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/ownsegment.h"
#include "common/ownsender.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/modulefeaturetable.h"
#include "telegramtexts/monitoraddresscolumn.h"
#include "telegramtexts/monitorcolumns.h"
#include "telegramtexts/monitorsearch.h"
#include "telegramtexts/telegramtext.h"

namespace {

// Turns the monitor's entries into numbered lines and makes a line's text when it is asked for. A
// new record is appended to the entries, classified, and then hidden, summed up or given a line in
// shown_. A rebuild runs the same step over the held entries into rebuilt_, in slices, and swaps
// the two sets at the end, so the old lines stay usable meanwhile. Lines refer to entries by
// serial, so whatever removes entries must trim the lines too. A scroll anchor has to be computed
// before the rebuild that is to use it.
constexpr std::int64_t kMonitorAlternationGapMs = 1000;
constexpr std::string_view kMonitorCodesEnd = "@.";
constexpr std::string_view kMonitorAlternateCodes = "@B50@.";
constexpr std::string_view kMonitorNotLiveCode = "@B36";

// The format codes of each display class; classes 3 and 11 have none.
std::string_view MonitorClassCode(int displayClass)
{
    switch (displayClass) {
    case kClassError: return "@C1@.";
    case 4: return "@B239@.";
    case 5: return "@B175@.";
    case 6: return "@B119@.";
    case kClassHighlight7: return "@B168@.";
    case kClassAck: return "@C58@.";
    case kClassStatus: return "@C4@.";
    case kClassGarbage: return "@C5@.";
    default: return {};
    }
}

// A code joins the ones before it in place of their closing "@.".
void JoinMonitorCode(std::string& codes, std::string_view code)
{
    // "@B50@." joined by "@B36" gives "@B50@B36", and "@C58@." after that gives "@B50@B36@C58@.".
    // The result is closed only if the last code brings its own "@.".
    if (codes.ends_with(kMonitorCodesEnd))
        codes.resize(codes.size() - kMonitorCodesEnd.size());
    codes += code;
}

void CutToMonitorLineRoom(std::string& text) { CutUtf8(text, kMonitorLineRoom); }

MonitorOwnAddress CurrentMonitorOwnAddress() { return {OwnSegmentId(), OwnBusId()}; }

std::string MonitorAddressColumnText(const Telegram& telegram, bool wide)
{
    std::array<char, kMonitorLineRoom + 1> column{};
    const std::size_t used = FormatMonitorAddressColumn(column.data(), column.size(), telegram, wide);
    return std::string(column.data(), used);
}

// The decoded command with its source and target as the decoder wants them, in at most `room` bytes.
std::string MonitorDecodedText(const Telegram& telegram, std::size_t room)
{
    // `room` counts the closing zero, since the buffer is read back as a C string; below 2 no
    // character would fit.
    if (room < 2)
        return {};
    const auto& b = telegram.bytes;
    // The telegram carries one segment byte, b[3]. The header tells whether it belongs to the
    // target or the source, and the other side is passed as 0.
    const bool segmentIsTarget = (b[1] & kHeaderSegmentMask) == kHeaderTargetSegment;
    const DecodeContext context =
        GetDecodeContextByAddress(segmentIsTarget ? 0 : b[3], b[0], segmentIsTarget ? b[3] : 0, b[4]);
    const bool groupFour = (b[1] & kHeaderGroupTarget) != 0 && b[4] == 4;
    std::array<char, kMonitorLineRoom + 1> text{};
    const std::span<const std::uint8_t> command(b.data() + 5, b.size() - 5);
    DecodeTelegramText(text.data(), std::min(room, text.size()), command, GetTelegramLength(telegram), groupFour,
                       context, false);
    return std::string(text.data());
}

// When a slice of `budget` started now ends; never for the unbounded budget.
std::chrono::steady_clock::time_point SliceEnd(std::chrono::steady_clock::duration budget)
{
    using Clock = std::chrono::steady_clock;
    // Adding the largest duration to now() would overflow, so the unbounded budget gets the latest
    // time point instead.
    return budget == Clock::duration::max() ? Clock::time_point::max() : Clock::now() + budget;
}

}  // namespace

bool MonitorConversation::Matches(const TelegramClass& a) const
{
    // -1 means that no conversation is held, and that matches nothing.
    if (sourceSegment < 0)
        return false;
    const bool forward = a.sourceSegment == sourceSegment && a.source == source && a.targetSegment == targetSegment &&
                         a.target == target;
    const bool backward = a.sourceSegment == targetSegment && a.source == target && a.targetSegment == sourceSegment &&
                          a.target == source;
    return forward || backward;
}

std::size_t MonitorLineBodyStart(const std::string& line)
{
    const std::size_t end = line.find(kMonitorCodesEnd);
    // For "@C58@." followed by text this is 6, the index of the first byte after the codes.
    return end == std::string::npos ? 0 : end + kMonitorCodesEnd.size();
}

std::string FormatMonitorColumns(const MonitorEntry& entry, std::uint32_t options)
{
    const MonitorRecord& record = entry.record;
    std::string text;
    if ((options & MonitorOption::kDate) != 0)
        text += FormatMonitorDate(record.time);
    text += FormatMonitorTime(record.time);
    if ((options & MonitorOption::kHex) != 0)
        FormatTelegramHex(record.telegram, record.repeatCount, OwnBusId(), text);
    // A garbage entry ends after its time and hex columns, as it has no addresses or command to
    // show.
    if (entry.address.category != CategoryGarbage && text.size() < kMonitorLineRoom) {
        text += MonitorAddressColumnText(record.telegram, (options & MonitorOption::kModuleNames) != 0);
        // Cut before the subtraction below, which is unsigned and would wrap if the text were
        // longer than the room. The 1 added there is for the decoder's closing zero.
        CutToMonitorLineRoom(text);
        text += MonitorDecodedText(record.telegram, kMonitorLineRoom + 1 - text.size());
    }
    CutToMonitorLineRoom(text);
    return text;
}

MonitorLines::MonitorLines(std::size_t firstCapacity, std::size_t lineCap) : entries(firstCapacity, lineCap) {}

std::uint32_t MonitorLines::SerialOf(std::size_t index) const
{
    // Narrowed to 32 bits to keep MonitorLine small; compare such serials by their difference, not
    // with less-than.
    return static_cast<std::uint32_t>(entries.FirstSerial() + index);
}

bool MonitorLines::AddRecord(const MonitorRecord& record, std::uint16_t flags)
{
    // Appending at the cap can push out the oldest entries, which shows as a changed first serial.
    // Their lines must go before the new one is added. The line goes to shown_ even during a
    // rebuild, which reaches the new entry later by itself.
    const std::uint64_t firstBefore = entries.FirstSerial();
    if (!entries.Append(record, flags))
        return false;
    if (entries.FirstSerial() != firstBefore)
        TrimToEntries();
    AddEntryLine(entries.Count() - 1, shown_, false);
    return true;
}

void MonitorLines::TrimLines(MonitorLineSet& set)
{
    // Lines stand in serial order, so looking at the front is enough. With a first serial of 5, a
    // front line of 0xFFFFFFFE lies at distance -7 and goes, although its number is larger. A
    // summary line carries its last hidden entry's serial and stays until that one is gone.
    const auto first = static_cast<std::uint32_t>(entries.FirstSerial());
    // Serials compare by their distance, so the count may wrap past 32 bits.
    while (!set.lines.empty() && static_cast<std::int32_t>(set.lines.front().serial - first) < 0) {
        set.lines.pop_front();
        if (&set == &shown_)
            ++linesDropped_;
    }
}

void MonitorLines::TrimToEntries()
{
    TrimLines(shown_);
    if (rebuilding_) {
        TrimLines(rebuilt_);
        // The entries the rebuild was about to take may be gone, so it goes on from the oldest one
        // still held.
        rebuildNext_ = std::max(rebuildNext_, entries.FirstSerial());
    }
}

void MonitorLines::SetLineCap(std::size_t cap)
{
    entries.SetLimit(cap);
    TrimToEntries();
}

void MonitorLines::TakeEntries(MonitorEntryList loaded)
{
    // The loaded list brings a limit of its own, so the one in force is carried over. The old
    // lines and a running rebuild refer to serials of the replaced list and are dropped with it.
    const std::size_t cap = entries.Limit();
    entries = std::move(loaded);
    entries.SetLimit(cap);
    shown_ = MonitorLineSet{};
    rebuilt_ = MonitorLineSet{};
    rebuilding_ = false;
    countersChanged_ = true;
}

std::string MonitorLines::FormatCodes(const MonitorEntry& entry, int displayClass, std::uint8_t marks) const
{
    std::string codes;
    if ((options & MonitorOption::kAlternate) != 0 && (marks & MonitorLineMark::kAlternate) != 0)
        codes = kMonitorAlternateCodes;
    const bool notLive = (entry.flags & MonitorEntryFlag::kNotLive) != 0;
    // The not-live code has no closing "@.", so either the class code closes it or the branch
    // below does. A not-live line of class 3 with the alternate background gets "@B50@B36@.".
    if (notLive)
        JoinMonitorCode(codes, kMonitorNotLiveCode);
    const std::string_view classCode = MonitorClassCode(displayClass);
    if (!classCode.empty())
        JoinMonitorCode(codes, classCode);
    else if (notLive)
        codes += kMonitorCodesEnd;
    return codes;
}

void MonitorLines::AddHiddenToRun(MonitorLineSet& set, std::uint32_t serial)
{
    // The run is counted even when no summary is shown.
    ++set.hiddenRun;
    if ((options & MonitorOption::kSumHidden) == 0)
        return;
    // The list can be empty in the middle of a run, when trimming took its summary line; the new
    // line then carries the count of the whole run. Shown entries and dropped lines set the run
    // back to 0, so the next hidden telegram opens its own line instead of counting into theirs.
    if (set.hiddenRun == 1 || set.lines.empty()) {
        set.lines.push_back({serial, set.hiddenRun, 0, MonitorLineKind::kHidden, false, 0});
        return;
    }
    set.lines.back().count = set.hiddenRun;
    set.lines.back().serial = serial;
}

void MonitorLines::AddDroppedLine(std::uint64_t count)
{
    // The count is 64 bits wide but the line holds an int, so larger counts show as the largest
    // int.
    const int shown = static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
    // It goes with the last entry before it when the oldest entries go.
    const std::uint32_t serial = SerialOf(entries.Count()) - 1;
    shown_.lines.push_back({serial, shown, 0, MonitorLineKind::kDropped, false, 0});
    shown_.hiddenRun = 0;  // a hidden telegram after it starts a summary line of its own
}

void MonitorLines::AddShownLine(std::size_t index, int displayClass, std::uint8_t marks, MonitorLineSet& set)
{
    const MonitorEntry& entry = entries[index];
    set.lines.push_back({SerialOf(index), 0, static_cast<std::uint8_t>(displayClass), MonitorLineKind::kEntry,
                         conversation.Matches(entry.address), marks});
    // Each rebuilt line whose time is not after the anchor moves the scroll line forward, so the
    // last such line wins. With anchor 5000 and lines at 4000, 5000 and 6000 it ends at 2. If the
    // anchor's own entry is now hidden, the view lands on the shown line before it. The caller
    // must have set previousKey to this entry's time.
    if (&set == &rebuilt_ && anchorKey_ != 0 && set.previousKey <= anchorKey_)
        rebuiltScrollLine_ = static_cast<int>(set.lines.size());
    // A trigger pauses a running monitor once; further triggers while it is paused are ordinary
    // lines.
    if (displayClass != kClassTrigger || paused)
        return;
    paused = true;
    triggered_ = true;
    for (MonitorLine& line : set.lines)
        line.selected = false;
    set.lines.back().selected = true;
}

void MonitorLines::AddEntryLine(std::size_t index, MonitorLineSet& set, bool batched)
{
    MonitorEntry& entry = entries[index];
    TelegramClass address;
    ClassifyTelegram(entry.record.telegram, address);
    // Stored even if the entry gets no line, and before AddShownLine, which matches the
    // conversation against it.
    entry.address = address;
    constexpr std::uint32_t kGarbageShown = MonitorOption::kGarbage | MonitorOption::kHex;
    // Stray bytes need the hex column as well, the one that shows their content. Left out here,
    // they neither count as hidden telegrams nor end a hidden run.
    if (address.category == CategoryGarbage && (options & kGarbageShown) != kGarbageShown)
        return;
    const int displayClass = ClassifyMonitorTelegram(address, entry.record.telegram.bytes[5], options, filters,
                                                     CurrentMonitorOwnAddress());
    if (displayClass == kClassHidden) {
        AddHiddenToRun(set, SerialOf(index));
        return;
    }
    set.hiddenRun = 0;
    // The background flips after a gap over a second; the option decides when it is drawn.
    const std::int64_t key = MonitorTimeKey(entry.record.time);
    // Measured from the last shown entry, as hidden ones do not move previousKey; 0 means there is
    // none yet. Times of 10000, 10900 and 12000 flip once, at the last one, whose gap is 1100.
    if (set.previousKey != 0 && key > set.previousKey + kMonitorAlternationGapMs)
        set.alternate = !set.alternate;
    set.previousKey = key;
    AddShownLine(index, displayClass, set.alternate ? MonitorLineMark::kAlternate : 0, set);
    set.counters.Count(displayClass, address.category);
    // During a rebuild the counters shown are still the old ones, so the change is reported by
    // FinishRebuild instead.
    countersChanged_ = countersChanged_ || !batched;
}

void MonitorLines::ComputeScrollAnchor(int topLine, bool followsEnd)
{
    scrollLine_ = 1;
    anchorKey_ = 0;
    if (lines.empty() || followsEnd || topLine < 1 || topLine > LineCount())
        return;
    if (const MonitorEntry* entry = EntryOfLine(topLine))
        anchorKey_ = MonitorTimeKey(entry->record.time);
}

void MonitorLines::StartRebuild()
{
    ModuleFeatures().Reset();
    // Starting again while a rebuild runs throws its partial lines away and begins at the oldest
    // entry; the shown lines are not touched.
    rebuilt_ = MonitorLineSet{};
    rebuilding_ = true;
    rebuildNext_ = entries.FirstSerial();
    rebuiltScrollLine_ = 1;
}

bool MonitorLines::ContinueRebuild(std::chrono::steady_clock::duration budget)
{
    constexpr std::size_t kEntriesBetweenClockReads = 256;
    if (!rebuilding_)
        return true;
    const auto until = SliceEnd(budget);
    // The position is kept in rebuildNext_, so the next call goes on where this one stopped. The
    // entry count is read anew each round, which takes in records that arrived between slices.
    for (std::size_t done = 1;; ++done) {
        const std::uint64_t first = entries.FirstSerial();
        rebuildNext_ = std::max(rebuildNext_, first);
        if (rebuildNext_ >= first + entries.Count())
            break;
        AddEntryLine(static_cast<std::size_t>(rebuildNext_++ - first), rebuilt_, true);
        // Reading the clock for each entry would cost time, so it is read after every 256. Even a
        // spent budget therefore moves the rebuild forward.
        if (done % kEntriesBetweenClockReads == 0 && std::chrono::steady_clock::now() >= until)
            return false;
    }
    FinishRebuild();
    return true;
}

void MonitorLines::FinishRebuild()
{
    // The swap exchanges contents, so the public references `lines` and `counters` now show the
    // new set. Search marks are not carried over, and only lines of the held conversation or a
    // trigger come selected.
    std::swap(shown_, rebuilt_);
    retired_ = std::move(rebuilt_.lines);
    rebuilt_ = MonitorLineSet{};
    rebuilding_ = false;
    // Must follow the swap, as LineCount reads the shown lines. The upper bound is at least 1
    // because clamp is undefined when it lies below the lower one, which an empty list would
    // cause.
    scrollLine_ = std::clamp(rebuiltScrollLine_, 1, std::max(1, LineCount()));
    countersChanged_ = true;
}

void MonitorLines::ApplyFilter()
{
    StartRebuild();
    ContinueRebuild(std::chrono::steady_clock::duration::max());
    ReleaseRetiredLines(std::chrono::steady_clock::duration::max());
}

bool MonitorLines::ReleaseRetiredLines(std::chrono::steady_clock::duration budget)
{
    constexpr std::ptrdiff_t kLinesBetweenClockReads = 16384;
    const auto until = SliceEnd(budget);
    while (!retired_.empty()) {
        // Freed in blocks from the front: 40000 lines go as 16384, 16384 and 7232. One block goes
        // even when the budget is already spent, so repeated calls come to an end.
        const std::ptrdiff_t step = std::min<std::ptrdiff_t>(kLinesBetweenClockReads, std::ssize(retired_));
        retired_.erase(retired_.begin(), retired_.begin() + step);
        if (std::chrono::steady_clock::now() >= until)
            return retired_.empty();
    }
    return true;
}

bool MonitorLines::MergeRecords(std::span<const MonitorRecord> records)
{
    MonitorEntryList merged(MonitorEntryList::kFirstCapacity, entries.Limit());
    // All the room is taken before anything is moved, so a failure leaves the held entries as they
    // were and the appends below need no check.
    if (!merged.Reserve(entries.Count() + records.size()))
        return false;
    std::size_t held = 0;
    std::size_t read = 0;
    // A merge of two sequences that must each be in time order already. Held times 10 and 20 with
    // read times 10 and 15 give held 10, read 10, read 15, held 20.
    while (held < entries.Count() || read < records.size()) {
        const bool heldFirst =
            read == records.size() ||
            (held < entries.Count() &&
             MonitorTimeKey(entries[held].record.time) <= MonitorTimeKey(records[read].time));
        if (heldFirst) {
            const MonitorEntry& entry = entries[held++];
            // Just the origin flag is kept; the other flags are left at 0.
            merged.Append(entry.record, entry.flags & MonitorEntryFlag::kNotLive);
        } else {
            merged.Append(records[read++], MonitorEntryFlag::kNotLive);
        }
    }
    TakeEntries(std::move(merged));
    ApplyFilter();
    return true;
}

bool MonitorLines::ChangeOption(std::uint32_t bit, bool on)
{
    options = on ? options | bit : options & ~bit;
    if ((bit & MonitorOption::kRebuildBits) != 0)
        return true;
    if ((bit & MonitorOption::kColumnBits) != 0 && (options & MonitorOption::kGarbage) != 0) {
        // The stray-byte lines were built under the option cleared here, so taking them out needs
        // a rebuild, unlike a plain column change.
        options &= ~MonitorOption::kGarbage;
        return true;
    }
    return false;
}

void MonitorLines::Clear()
{
    // Options, filters and the held conversation survive, so new records are treated as before.
    entries.Clear();
    shown_ = MonitorLineSet{};
    rebuilt_ = MonitorLineSet{};
    rebuilding_ = false;
    paused = false;
    countersChanged_ = true;
}

// These three hand over what has gathered and reset it in one step, so one caller should own each
// of them.
bool MonitorLines::TakeTrigger() { return std::exchange(triggered_, false); }
bool MonitorLines::TakeCountersChanged() { return std::exchange(countersChanged_, false); }
std::size_t MonitorLines::TakeLinesDropped() { return std::exchange(linesDropped_, 0); }

const MonitorEntry* MonitorLines::EntryOfLine(int line) const
{
    if (line < 1 || line > LineCount())
        return nullptr;
    const MonitorLine& shown = lines[static_cast<std::size_t>(line - 1)];
    if (shown.kind != MonitorLineKind::kEntry)
        return nullptr;
    // Unsigned on purpose: a serial older than the first entry wraps to a huge index and fails the
    // check below. The returned pointer leads into the entry array, so do not keep it while
    // records are added.
    const std::uint32_t index = shown.serial - static_cast<std::uint32_t>(entries.FirstSerial());
    return index < entries.Count() ? &entries[index] : nullptr;
}

std::string MonitorLines::LineText(int line) const
{
    if (line < 1 || line > LineCount())
        return {};
    const MonitorLine& shown = lines[static_cast<std::size_t>(line - 1)];
    std::string text;
    if (shown.kind == MonitorLineKind::kHidden) {
        text = fmt::format("@C15@. [ {} {: 6d} ]", LangText(Text::kHiddenTelegrams), shown.count);
        CutToMonitorLineRoom(text);
    } else if (shown.kind == MonitorLineKind::kDropped) {
        text = fmt::format("@C1@. [ {} ]", FormatLangText(Text::kLinesDroppedDisplayDidNotKeep, shown.count));
        CutToMonitorLineRoom(text);
    } else if (const MonitorEntry* entry = EntryOfLine(line)) {
        text = FormatCodes(*entry, shown.displayClass, shown.marks);
        text += FormatMonitorColumns(*entry, options);
    }
    if ((shown.marks & (MonitorLineMark::kHit | MonitorLineMark::kCurrentHit)) != 0)
        MarkMonitorHit(text);
    // The current mark replaces the hit mark set just above, so the order matters: "@C58@."
    // becomes "@B94@C58@." and then "@B93@C58@.".
    if ((shown.marks & MonitorLineMark::kCurrentHit) != 0)
        MarkMonitorCurrentHit(text, true);
    return text;
}

void MonitorLines::ClearMarks(std::uint8_t marks)
{
    for (MonitorLine& line : lines)
        line.marks = static_cast<std::uint8_t>(line.marks & ~marks);
}

void MonitorLines::SelectConversation(int line)
{
    const MonitorEntry* clicked = EntryOfLine(line);
    if (clicked == nullptr)
        return;
    if (conversation.Matches(clicked->address)) {
        // With the conversation let go nothing matches any more, so the first loop below selects
        // nothing and the method ends at the allBelong check.
        conversation = MonitorConversation{};
        for (MonitorLine& shown : lines)
            shown.selected = false;
    } else {
        const TelegramClass& a = clicked->address;
        conversation = {a.sourceSegment, a.source, a.targetSegment, a.target, clicked->record.telegram.bytes[5],
                        clicked->record.telegram.bytes[6]};
    }
    // A conversation with the pseudo address 0 on either side would take in unrelated traffic.
    if (conversation.source == 0 || conversation.target == 0)
        return;
    bool allBelong = true;
    for (int n = 1; n <= LineCount(); ++n) {
        const MonitorEntry* entry = EntryOfLine(n);
        if (entry == nullptr)
            continue;
        if (conversation.Matches(entry->address))
            lines[static_cast<std::size_t>(n - 1)].selected = true;
        else
            allBelong = false;
    }
    // Once the list holds nothing but this conversation, selecting all of it would point out
    // nothing, so the selection is narrowed below to telegrams like the clicked one.
    if (!allBelong)
        return;
    for (int n = 1; n <= LineCount(); ++n) {
        const MonitorEntry* entry = EntryOfLine(n);
        if (entry == nullptr)
            continue;
        const auto& bytes = entry->record.telegram.bytes;
        lines[static_cast<std::size_t>(n - 1)].selected = bytes[5] == conversation.command && bytes[6] == conversation.data0;
    }
}
