// monitorlines.cpp — the monitor's lines: the live feed and its cap, a rebuild while the old lines stay shown, and a line's text when it is drawn.
#include "telegramtexts/monitor/monitorlines.h"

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
#include "protocol/commandcodes.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/modulefeaturetable.h"
#include "telegramtexts/monitor/monitoraddresscolumn.h"
#include "telegramtexts/monitor/monitorcolumns.h"
#include "telegramtexts/monitor/monitorsearch.h"
#include "telegramtexts/telegramtext.h"

namespace {

// Keeps a capped list of entries beside a list of small line records, and makes a line's text only
// when it is asked for. AddRecord turns a record into an entry and then a line; while a rebuild or
// a save reads the entries, records queue in waiting_ and AddWaitingRecords replays them in order.
// Changes that touch the entries or rebuild the lines therefore call FinishSave first and then
// stop or finish the rebuild. Rebuilt lines, made on this thread or another, are put in place by
// ShowRebuilt. Selection is a stamped bit per line read against one state for the whole list.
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
    // "@B50@." joined by "@C58@." becomes "@B50@C58@.", one run closed once. MonitorLineBodyStart
    // relies on that, as it takes the first "@." for the end of the codes.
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

// The program's own status polling and key reads (8 bytes, from its own bus id) decode to the
// texts of the reports they ask for; marked as requests they do not read as a module's alarm.
bool IsProgramRequest(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    return b[0] == OwnBusId() && GetTelegramLength(telegram) == 8 &&
           (b[5] == Command::kStatusControl || b[5] == Command::kKeyTable);
}

// The decoded command with its source and target as the decoder wants them, in at most `room` bytes.
std::string MonitorDecodedText(const Telegram& telegram, std::size_t room)
{
    // FormatMonitorColumns passes 1 when the columns already fill the line; that is room for the
    // closing zero alone, so there is nothing to decode.
    if (room < 2)
        return {};
    const auto& b = telegram.bytes;
    // The frame has one segment byte, b[3]. The header bits say which side it belongs to, and the
    // other side is given segment 0.
    const bool segmentIsTarget = (b[1] & kHeaderSegmentMask) == kHeaderTargetSegment;
    const DecodeContext context =
        GetDecodeContextByAddress(segmentIsTarget ? 0 : b[3], b[0], segmentIsTarget ? b[3] : 0, b[4]);
    const bool groupFour = (b[1] & kHeaderGroupTarget) != 0 && b[4] == 4;
    std::array<char, kMonitorLineRoom + 1> text{};
    // The span runs from the command byte to the end of the byte array, not of the telegram; the
    // telegram's length is passed beside it.
    const std::span<const std::uint8_t> command(b.data() + 5, b.size() - 5);
    DecodeTelegramText(text.data(), std::min(room, text.size()), command, GetTelegramLength(telegram), groupFour,
                       context, false);
    // The prefix comes on top of the measured room, so the result may be longer than `room`;
    // FormatMonitorColumns cuts the line once more.
    if (IsProgramRequest(telegram))
        return FormatLangText(Text::kQueryPrefix, text.data());
    return std::string(text.data());
}

// Bit 0 of MonitorLine::selection is the selection itself and the seven bits above it the
// generation that set it, hence the last stamp 0x7F. Generation 3 with the line selected is stored
// as 3 << 1 | 1 = 7.
constexpr std::uint8_t kSelectedBit = 0x01;
constexpr std::uint8_t kLastSelectionGeneration = 0x7F;

std::uint8_t SelectionStamp(const MonitorLine& shown) { return static_cast<std::uint8_t>(shown.selection >> 1); }
bool OwnSelection(const MonitorLine& shown) { return (shown.selection & kSelectedBit) != 0; }

bool OfCommand(const MonitorEntry& entry, const MonitorConversation& conversation)
{
    const auto& bytes = entry.record.telegram.bytes;
    // The conversation's values are ints, so the -1 of an empty one equals no byte.
    return bytes[5] == conversation.command && bytes[6] == conversation.data0;
}

}  // namespace

std::size_t MonitorLineBodyStart(const std::string& line)
{
    // For "@B50@C4@." the search stops at 7 and the body starts at 9.
    const std::size_t end = line.find(kMonitorCodesEnd);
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
    // Stray bytes have no address or command to show, so their line ends after the time and hex
    // columns.
    if (entry.address.category != CategoryGarbage && text.size() < kMonitorLineRoom) {
        text += MonitorAddressColumnText(record.telegram, (options & MonitorOption::kModuleNames) != 0);
        // The size must be within the room before the next step subtracts it: the difference is
        // unsigned and would wrap to a huge room.
        CutToMonitorLineRoom(text);
        text += MonitorDecodedText(record.telegram, kMonitorLineRoom + 1 - text.size());
    }
    CutToMonitorLineRoom(text);
    return text;
}

MonitorLines::MonitorLines(std::size_t firstCapacity, std::size_t lineCap) : entries(firstCapacity, lineCap) {}

std::uint32_t MonitorLines::SerialOf(std::size_t index) const
{
    // Only the low 32 bits are kept. TrimLines and EntryOf use differences between serials, which
    // stay right when the count wraps.
    return static_cast<std::uint32_t>(entries.FirstSerial() + index);
}

MonitorLineRules MonitorLines::CurrentRules() const
{
    return {options, filters, conversation, CurrentMonitorOwnAddress()};
}

bool MonitorLines::AddRecord(const MonitorRecord& record, std::uint16_t flags)
{
    // True here means queued, not stored: room for the entry is first sought when the record is
    // replayed, and AddWaitingRecords does not look at that result.
    if (RecordsWait()) {
        waiting_.push_back({record, flags, 0});
        return true;
    }
    const std::uint64_t firstBefore = entries.FirstSerial();
    if (!entries.Append(record, flags))
        return false;
    // A moved first serial shows that Append let old entries go at the cap. Their lines go too, as
    // EntryOf would find nothing for them.
    if (entries.FirstSerial() != firstBefore)
        TrimLines();
    AddEntryLine(entries.Count() - 1);
    return true;
}

void MonitorLines::AddEntryLine(std::size_t index)
{
    // The builder may add no line for an entry, so the size tells whether back() is a new line
    // that needs the current stamp.
    const std::size_t before = lines.size();
    const int displayClass = AddMonitorEntryLine(entries[index], SerialOf(index), CurrentRules(), shown_);
    // A new line's selection is its own, whatever the last whole-list change made of the others.
    if (lines.size() != before)
        SetSelection(lines.back(), OwnSelection(lines.back()));
    if (displayClass == kClassHidden)
        return;
    countersChanged_ = true;
    // While the monitor is paused already, another trigger gets its line but neither moves the
    // selection nor reports itself again.
    if (displayClass != kClassTrigger || paused)
        return;
    paused = true;
    triggered_ = true;
    SelectOnlyLastLine(shown_);
    // Under kOwn the bare bits count whatever their stamps, so the selection just made on the
    // lines is the one shown.
    selectionBase_ = SelectionBase::kOwn;
}

void MonitorLines::TrimLines(MonitorDroppedBlocks* dropped)
{
    const auto first = static_cast<std::uint32_t>(entries.FirstSerial());
    // Serials compare by their distance, so the count may wrap past 32 bits. They never fall
    // from one line to the next, so the lines that go are found by halves, not walked.
    std::size_t count = 0;
    // `count` lines are known to go and `rest` after them are still open. With serials 7, 7, 8, 9,
    // 9 and first 9, the middle line holds 8, so count is 3 and rest 2; the next two looks both
    // find 9 and leave count at 3.
    for (std::size_t rest = lines.size(); rest > 0;) {
        const std::size_t half = rest / 2;
        // The signed distance decides: serial 0xFFFFFFFF against first 2 gives -3, so it still
        // counts as older after the wrap.
        if (static_cast<std::int32_t>(lines[count + half].serial - first) < 0) {
            count += half + 1;
            rest -= half + 1;
        } else {
            rest = half;
        }
    }
    linesDropped_ += count;
    lines.DropFront(count, dropped);
}

void MonitorLines::SetLineCap(std::size_t cap)
{
    FinishSave();
    // Read before StopRebuild clears it. A plain rebuild is given up and started over on the
    // trimmed entries; a merge is first brought to its end, then followed by a plain rebuild.
    const bool wasRebuilding = rebuilding_;
    StopRebuild();
    // Lowering the cap far may empty hundreds of blocks: the rebuild's thread frees them.
    MonitorDroppedBlocks dropped;
    entries.SetLimit(cap, &dropped);
    TrimLines(&dropped);
    if (!dropped.empty())
        rebuild_.Retire(std::move(dropped));
    if (wasRebuilding)
        StartRebuild();
}

void MonitorLines::TakeEntries(MonitorEntryList loaded)
{
    FinishSave();
    // A merge still running goes with the entries it merges into.
    merging_ = false;
    StopRebuild();
    // The cap is read before the move and set again after it, so the loaded entries come under
    // this monitor's limit whatever theirs was.
    const std::size_t cap = entries.Limit();
    entries = std::move(loaded);
    entries.SetLimit(cap);
    shown_ = MonitorLineSet{};
    selectionBase_ = SelectionBase::kOwn;
    countersChanged_ = true;
}

std::string MonitorLines::FormatCodes(const MonitorEntry& entry, int displayClass, std::uint8_t marks) const
{
    std::string codes;
    if ((options & MonitorOption::kAlternate) != 0 && (marks & MonitorLineMark::kAlternate) != 0)
        codes = kMonitorAlternateCodes;
    const bool notLive = (entry.flags & MonitorEntryFlag::kNotLive) != 0;
    if (notLive)
        JoinMonitorCode(codes, kMonitorNotLiveCode);
    // The not-live code has no closing "@." of its own. A class code supplies it, as in
    // "@B36@C58@."; for a class without codes it is added here, giving "@B36@.".
    const std::string_view classCode = MonitorClassCode(displayClass);
    if (!classCode.empty())
        JoinMonitorCode(codes, classCode);
    else if (notLive)
        codes += kMonitorCodesEnd;
    return codes;
}

void MonitorLines::AddDroppedLine(std::uint64_t count)
{
    // The count travels in the queue with the records, so the line keeps its place among them; a
    // count other than 0 is how AddWaitingRecords tells it from a record.
    if (RecordsWait()) {
        waiting_.push_back({MonitorRecord{}, 0, count});
        return;
    }
    // The count has 64 bits and a line's count 32, so larger numbers show as the largest int.
    const int shown = static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
    // It goes with the last entry before it when the oldest entries go.
    const std::uint32_t serial = SerialOf(entries.Count()) - 1;
    // With no entries held the serial is the one just before FirstSerial, so the next TrimLines
    // takes the line away.
    lines.push_back({serial, shown, 0, MonitorLineKind::kDropped, 0, 0});
    SetSelection(lines.back(), false);
    shown_.hiddenRun = 0;  // a hidden telegram after it starts a summary line of its own
}

void MonitorLines::ComputeScrollAnchor(int topLine, bool followsEnd)
{
    // Key 0 stands for no anchor, and it stays so when the top line is a summary, which has no
    // entry. PrepareRebuild copies the key, so this has to run before the rebuild starts.
    scrollLine_ = 1;
    anchorKey_ = 0;
    if (lines.empty() || followsEnd || topLine < 1 || topLine > LineCount())
        return;
    if (const MonitorEntry* entry = EntryOfLine(topLine))
        anchorKey_ = MonitorTimeKey(entry->record.time);
}

MonitorRebuildStart MonitorLines::PrepareRebuild() const
{
    // A rebuild's lines are drawn with what the modules are known to be now.
    ModuleFeatures().Reset();
    return {CurrentRules(), paused, anchorKey_, std::nullopt};
}

void MonitorLines::StartRebuild()
{
    FinishSave();
    // The waiting records get their entries here and so are part of the new rebuild. With
    // rebuilding_ set any earlier they would go back into the queue.
    StopRebuild();
    rebuilding_ = true;
    rebuild_.Start(entries, PrepareRebuild());
}

bool MonitorLines::TakeRebuiltLines()
{
    if (!rebuilding_)
        return true;
    if (!rebuild_.Finished())
        return false;
    ShowRebuilt(rebuild_.Take());
    return true;
}

void MonitorLines::FinishRebuild()
{
    if (rebuilding_)
        ShowRebuilt(rebuild_.Finish());
}

void MonitorLines::StartSave(std::string path, std::string head, std::size_t count,
                             MonitorRecordingWriter::AppendItem appendItem)
{
    FinishSave();
    FinishRebuild();
    // From here on RecordsWait holds new records back, so the writer's thread reads entries and
    // lines that stay put.
    saving_ = true;
    writer_.Start(std::move(path), std::move(head), count, std::move(appendItem));
}

MonitorRecordingWriter::Outcome MonitorLines::FinishSave()
{
    const MonitorRecordingWriter::Outcome outcome = writer_.Result();
    if (saving_) {
        // Cleared before the replay, since AddRecord would otherwise queue every waiting record
        // again.
        saving_ = false;
        AddWaitingRecords();
    }
    return outcome;
}

void MonitorLines::ShowRebuilt(MonitorRebuilt rebuilt)
{
    // A merge that found no room leaves entries and lines alone: its records are added to those
    // set aside before, and the records that waited go on as usual.
    if (!rebuilt.unmerged.empty()) {
        unmerged_.insert(unmerged_.end(), rebuilt.unmerged.begin(), rebuilt.unmerged.end());
        rebuilding_ = false;
        merging_ = false;
        AddWaitingRecords();
        return;
    }
    std::optional<MonitorEntryList> replacedEntries;
    if (rebuilt.entries.has_value())
        replacedEntries = std::exchange(entries, std::move(*rebuilt.entries));
    // The exchange assigns into shown_ and does not replace the object, so the public references
    // `lines` and `counters` go on naming the current parts.
    MonitorLineList replaced = std::exchange(shown_, std::move(rebuilt.set)).lines;
    selectionBase_ = SelectionBase::kOwn;
    rebuild_.Retire(std::move(replaced), std::move(replacedEntries));
    rebuilding_ = false;
    merging_ = false;
    // The list may be empty; the inner max keeps the upper bound at 1, as clamp needs bounds in
    // order.
    scrollLine_ = std::clamp(rebuilt.scrollLine, 1, std::max(1, LineCount()));
    if (rebuilt.triggered && !paused) {
        paused = true;
        triggered_ = true;
    }
    countersChanged_ = true;
    // Comes last: the flags are down, so nothing is queued again, and the new lines stand, so the
    // waiting records follow them.
    AddWaitingRecords();
}

void MonitorLines::StopRebuild()
{
    if (!rebuilding_)
        return;
    if (merging_) {
        // The merged records exist nowhere else: the merge ends rather than stops.
        ShowRebuilt(rebuild_.Finish());
        // ShowRebuilt has already lowered the flags and replayed the queue.
        return;
    }
    rebuild_.Stop();
    rebuilding_ = false;
    AddWaitingRecords();
}

void MonitorLines::AddWaitingRecords()
{
    // The queue is taken out whole before the walk, so a record that had to wait again would land
    // in a fresh vector and not in the one being read.
    for (const WaitingRecord& waiting : std::exchange(waiting_, {})) {
        if (waiting.dropped != 0)
            AddDroppedLine(waiting.dropped);
        else
            AddRecord(waiting.record, waiting.flags);
    }
}

void MonitorLines::ApplyFilter()
{
    FinishSave();
    StopRebuild();
    // Build works on this thread and returns the finished set, so it is shown at once without
    // rebuilding_ ever being set.
    ShowRebuilt(MonitorRebuild::Build(entries, PrepareRebuild()));
}

void MonitorLines::MergeRecords(std::span<const MonitorRecord> records)
{
    FinishSave();
    StopRebuild();
    MonitorRebuildStart start = PrepareRebuild();
    // The merge gets its own copy of the records, so the caller's span need not outlive the call,
    // and a new list under the same limit for the merged entries.
    start.merge = MonitorMerge{{records.begin(), records.end()},
                               MonitorEntryList(MonitorEntryList::kFirstCapacity, entries.Limit())};
    rebuilding_ = true;
    merging_ = true;
    rebuild_.Start(entries, std::move(start));
}

std::vector<MonitorRecord> MonitorLines::TakeUnmergedRecords() { return std::exchange(unmerged_, {}); }

bool MonitorLines::ChangeOption(std::uint32_t bit, bool on)
{
    FinishSave();
    options = on ? options | bit : options & ~bit;
    if ((bit & MonitorOption::kRebuildBits) != 0)
        return true;
    // The stray-bytes option decides which lines exist, so taking it out calls for a rebuild,
    // which a column change alone does not.
    if ((bit & MonitorOption::kColumnBits) != 0 && (options & MonitorOption::kGarbage) != 0) {
        options &= ~MonitorOption::kGarbage;
        return true;
    }
    return false;
}

void MonitorLines::Clear()
{
    FinishSave();
    // Stopped directly, because StopRebuild would wait for a merge to end and replay the waiting
    // records just before everything is thrown away.
    rebuild_.Stop();
    rebuilding_ = false;
    merging_ = false;
    waiting_.clear();
    entries.Clear();
    shown_ = MonitorLineSet{};
    selectionBase_ = SelectionBase::kOwn;
    paused = false;
    countersChanged_ = true;
}

// These three read and reset in one step, so a change is reported once; the dropped lines add up
// over several trims until they are taken.
bool MonitorLines::TakeTrigger() { return std::exchange(triggered_, false); }
bool MonitorLines::TakeCountersChanged() { return std::exchange(countersChanged_, false); }
std::size_t MonitorLines::TakeLinesDropped() { return std::exchange(linesDropped_, 0); }

const MonitorEntry* MonitorLines::EntryOfLine(int line) const
{
    if (line < 1 || line > LineCount())
        return nullptr;
    return EntryOf(lines[static_cast<std::size_t>(line - 1)]);
}

const MonitorEntry* MonitorLines::EntryOf(const MonitorLine& shown) const
{
    if (shown.kind != MonitorLineKind::kEntry)
        return nullptr;
    // The subtraction is unsigned: a line older than the first entry gives a number near the top
    // of the range, so the one comparison rejects both ends.
    const std::uint32_t index = shown.serial - static_cast<std::uint32_t>(entries.FirstSerial());
    return index < entries.Count() ? &entries[index] : nullptr;
}

std::string MonitorLines::LineTextMarked(int line, std::uint8_t marks) const
{
    if (line < 1 || line > LineCount())
        return {};
    const MonitorLine& shown = lines[static_cast<std::size_t>(line - 1)];
    std::string text;
    if (shown.kind == MonitorLineKind::kHidden) {
        // The count fills at least six places including a blank for the sign: 42 comes out as four
        // blanks and the digits.
        text = fmt::format("@C15@. [ {} {: 6d} ]", LangText(Text::kHiddenTelegrams), shown.count);
        CutToMonitorLineRoom(text);
    } else if (shown.kind == MonitorLineKind::kDropped) {
        text = fmt::format("@C1@. [ {} ]", FormatLangText(Text::kLinesDroppedDisplayDidNotKeep, shown.count));
        CutToMonitorLineRoom(text);
    } else if (const MonitorEntry* entry = EntryOfLine(line)) {
        // The codes come on top of the line room, which FormatMonitorColumns applies to the
        // columns alone; the summaries above are cut with their codes included.
        text = FormatCodes(*entry, shown.displayClass, marks);
        text += FormatMonitorColumns(*entry, options);
    }
    // The current hit is first marked like any other hit, even when its line carries only
    // kCurrentHit, and then gets its own mark.
    if ((marks & (MonitorLineMark::kHit | MonitorLineMark::kCurrentHit)) != 0)
        MarkMonitorHit(text);
    if ((marks & MonitorLineMark::kCurrentHit) != 0)
        MarkMonitorCurrentHit(text, true);
    return text;
}

std::string MonitorLines::LineText(int line) const
{
    if (line < 1 || line > LineCount())
        return {};
    return LineTextMarked(line, lines[static_cast<std::size_t>(line - 1)].marks);
}

std::string MonitorLines::UnmarkedLineText(int line) const { return LineTextMarked(line, 0); }

void MonitorLines::ClearMarks(std::uint8_t marks)
{
    for (MonitorLine& line : lines)
        line.marks = static_cast<std::uint8_t>(line.marks & ~marks);
}

bool MonitorLines::Selected(const MonitorLine& shown) const
{
    const std::uint8_t stamp = SelectionStamp(shown);
    // Under kOwn stamps do not matter. Otherwise only a line set since the last whole-list change
    // speaks for itself, and the rest go by that change.
    if (selectionBase_ == SelectionBase::kOwn || stamp == selectionGeneration_)
        return OwnSelection(shown);
    if (selectionBase_ == SelectionBase::kCleared)
        return false;
    // Selecting a conversation moves the generation on by one, so a stamp one behind was set after
    // the clearing. Cleared at generation 5 and selected at 6, a line picked by hand at 5 stays
    // selected, while one stamped 4 does not.
    const bool beforeIt = stamp + 1 == selectionGeneration_ && OwnSelection(shown);
    const MonitorEntry* entry = EntryOf(shown);
    if (entry == nullptr)
        return beforeIt;
    // In this case the command alone decides, and lines picked by hand before are not kept.
    if (selectsOnlyCommand_)
        return OfCommand(*entry, selectedConversation_);
    return beforeIt || selectedConversation_.Matches(entry->address);
}

void MonitorLines::SetSelection(MonitorLine& shown, bool on) const
{
    shown.selection = static_cast<std::uint8_t>(selectionGeneration_ << 1 | (on ? kSelectedBit : 0));
}

bool MonitorLines::Selected(int line) const
{
    return line >= 1 && line <= LineCount() && Selected(lines[static_cast<std::size_t>(line - 1)]);
}

void MonitorLines::SelectLine(int line, bool on)
{
    if (line >= 1 && line <= LineCount())
        SetSelection(lines[static_cast<std::size_t>(line - 1)], on);
}

void MonitorLines::SettleSelection()
{
    // Selected reads the base, so the base may change only after the walk. The stamp becomes 0,
    // which is never current because generations start at 1.
    for (MonitorLine& shown : lines)
        shown.selection = Selected(shown) ? kSelectedBit : 0;
    selectionBase_ = SelectionBase::kOwn;
}

void MonitorLines::NewSelectionGeneration()
{
    if (selectionGeneration_ < kLastSelectionGeneration) {
        ++selectionGeneration_;
        return;
    }
    // The stamps are used up. Lines must settle before the count restarts at 1, or old stamps
    // would pass for current ones.
    SettleSelection();
    selectionGeneration_ = 1;
}

void MonitorLines::DeselectAll()
{
    // The new generation makes every selection so far an old one, which kCleared then shows as off
    // without touching a line. The base is set afterwards because settling puts it back to kOwn.
    NewSelectionGeneration();
    selectionBase_ = SelectionBase::kCleared;
}

bool MonitorLines::EveryEntryLineBelongs() const
{
    // Summaries have no entry and do not count against the conversation, which must already be the
    // new one.
    for (const MonitorLine& shown : lines) {
        const MonitorEntry* entry = EntryOf(shown);
        if (entry != nullptr && !conversation.Matches(entry->address))
            return false;
    }
    return true;
}

void MonitorLines::SelectConversation(int line)
{
    const MonitorEntry* clicked = EntryOfLine(line);
    if (clicked == nullptr)
        return;
    if (conversation.Matches(clicked->address)) {
        conversation = MonitorConversation{};
        DeselectAll();
        return;
    }
    const TelegramClass& a = clicked->address;
    conversation = {a.sourceSegment, a.source, a.targetSegment, a.target, clicked->record.telegram.bytes[5],
                    clicked->record.telegram.bytes[6]};
    // A conversation with the pseudo address 0 on either side would take in unrelated traffic.
    if (conversation.source == 0 || conversation.target == 0)
        return;
    // Mixed traffic shows a line of another conversation near the start, so this stops early.
    const bool allBelong = EveryEntryLineBelongs();
    // The quick way works only right after a clearing, as Selected looks back a single generation.
    // On any other base, or with no stamp left, every line is walked below.
    if (selectionBase_ == SelectionBase::kCleared && selectionGeneration_ < kLastSelectionGeneration) {
        ++selectionGeneration_;
        selectionBase_ = SelectionBase::kConversation;
        selectedConversation_ = conversation;
        selectsOnlyCommand_ = allBelong;
        return;
    }
    // Turns what is shown now into plain bits under kOwn, so the walk below can change lines one
    // by one.
    SettleSelection();
    // When every line belongs, the walk narrows the selection and turns lines of other commands
    // off; otherwise it only adds the conversation's lines to those already selected.
    for (MonitorLine& shown : lines) {
        const MonitorEntry* entry = EntryOf(shown);
        if (entry == nullptr)
            continue;
        if (allBelong)
            SetSelection(shown, OfCommand(*entry, conversation));
        else if (conversation.Matches(entry->address))
            SetSelection(shown, true);
    }
}
