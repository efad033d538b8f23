// monitorlines.cpp — how an entry becomes a line of the bus monitor, and how all lines are rebuilt or changed in place.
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
#include "common/utf8text.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/modulefeaturetable.h"
#include "telegramtexts/monitoraddresscolumn.h"
#include "telegramtexts/monitorcolumns.h"
#include "telegramtexts/telegramtext.h"

namespace {

constexpr std::int64_t kMonitorAlternationGapMs = 1000;
constexpr std::string_view kMonitorCodesEnd = "@.";
constexpr std::string_view kMonitorAlternateCode = "@B50";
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
    if (room < 2)
        return {};
    const auto& b = telegram.bytes;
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

void ReplaceMonitorColumn(std::string& text, std::size_t at, std::size_t length, const std::string& with)
{
    at = std::min(at, text.size());
    text.replace(at, std::min(length, text.size() - at), with);
}

}  // namespace

bool MonitorConversation::Matches(const TelegramClass& a) const
{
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
    if (entry.address.category != CategoryGarbage && text.size() < kMonitorLineRoom) {
        text += MonitorAddressColumnText(record.telegram, (options & MonitorOption::kModuleNames) != 0);
        CutToMonitorLineRoom(text);
        text += MonitorDecodedText(record.telegram, kMonitorLineRoom + 1 - text.size());
    }
    CutToMonitorLineRoom(text);
    return text;
}

MonitorLines::MonitorLines(std::size_t firstCapacity) : entries(firstCapacity) {}

bool MonitorLines::AddRecord(const MonitorRecord& record, std::uint16_t flags)
{
    if (!entries.Append(record, flags))
        return false;
    AddEntryLine(entries.Count() - 1, false);
    return true;
}

std::string MonitorLines::FormatCodes(const MonitorEntry& entry, int displayClass)
{
    std::string codes;
    if ((options & MonitorOption::kAlternate) != 0) {
        if (previousKey_ != 0 && entry.timeKey > previousKey_ + kMonitorAlternationGapMs)
            alternate_ = !alternate_;
        previousKey_ = entry.timeKey;
        if (alternate_)
            codes = "@B50@.";
    }
    const bool notLive = (entry.flags & MonitorEntryFlag::kNotLive) != 0;
    if (notLive)
        JoinMonitorCode(codes, kMonitorNotLiveCode);
    const std::string_view classCode = MonitorClassCode(displayClass);
    if (!classCode.empty())
        JoinMonitorCode(codes, classCode);
    else if (notLive)
        codes += kMonitorCodesEnd;
    return codes;
}

void MonitorLines::AddHiddenToRun()
{
    ++hiddenRun_;
    if ((options & MonitorOption::kSumHidden) == 0)
        return;
    std::string summary = fmt::format("@C15@. [ {} {: 6d} ]", LangText(kHiddenTelegramsText), hiddenRun_);
    CutToMonitorLineRoom(summary);
    if (hiddenRun_ == 1 || lines.empty())
        lines.push_back({std::move(summary), -1, false});
    else
        lines.back().text = std::move(summary);
}

void MonitorLines::AddDroppedLine(std::uint64_t count)
{
    const int shown = static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
    std::string text = fmt::format("@C1@. [ {} ]", FormatLangText(kDroppedLinesText, shown));
    CutToMonitorLineRoom(text);
    lines.push_back({std::move(text), -1, false});
    hiddenRun_ = 0;  // a hidden telegram after it starts a summary line of its own
}

void MonitorLines::AddShownLine(std::size_t index, int displayClass, std::string text)
{
    MonitorEntry& entry = entries[index];
    lines.push_back({std::move(text), static_cast<std::int32_t>(index), conversation.Matches(entry.address)});
    entry.line = LineCount();
    if (anchorKey_ != 0 && entry.timeKey <= anchorKey_)
        scrollLine_ = entry.line;
    if (displayClass != kClassTrigger || paused)
        return;
    paused = true;
    triggered_ = true;
    for (MonitorLine& line : lines)
        line.selected = false;
    lines.back().selected = true;
}

void MonitorLines::AddEntryLine(std::size_t index, bool batched)
{
    MonitorEntry& entry = entries[index];
    entry.timeKey = MonitorTimeKey(entry.record.time);
    entry.line = 0;
    TelegramClass address;
    ClassifyTelegram(entry.record.telegram, address);
    entry.address = address;
    constexpr std::uint32_t kGarbageShown = MonitorOption::kGarbage | MonitorOption::kHex;
    if (address.category == CategoryGarbage && (options & kGarbageShown) != kGarbageShown)
        return;
    const int displayClass = ClassifyMonitorTelegram(address, entry.record.telegram.bytes[5], options, filters,
                                                     CurrentMonitorOwnAddress());
    if (displayClass == kClassHidden) {
        AddHiddenToRun();
        return;
    }
    hiddenRun_ = 0;
    std::string text = FormatCodes(entry, displayClass);
    text += FormatMonitorColumns(entry, options);
    entry.flags = static_cast<std::uint16_t>((entry.flags & MonitorEntryFlag::kKeptBits) |
                                             (options & MonitorEntryFlag::kColumnBits));
    AddShownLine(index, displayClass, std::move(text));
    counters.Count(displayClass, address.category);
    countersChanged_ = countersChanged_ || !batched;
}

void MonitorLines::ComputeScrollAnchor(int topLine, bool followsEnd)
{
    scrollLine_ = 1;
    anchorKey_ = 0;
    if (lines.empty() || followsEnd || topLine < 1 || topLine > LineCount())
        return;
    const std::int32_t entry = lines[static_cast<std::size_t>(topLine - 1)].entry;
    if (entry >= 0)
        anchorKey_ = entries[static_cast<std::size_t>(entry)].timeKey;
}

void MonitorLines::ApplyFilter()
{
    ModuleFeatures().Reset();
    lines.clear();
    counters.Reset();
    previousKey_ = 0;
    alternate_ = false;
    hiddenRun_ = 0;
    for (std::size_t i = 0; i < entries.Count(); ++i)
        AddEntryLine(i, true);
    countersChanged_ = true;
}

bool MonitorLines::MergeRecords(std::span<const MonitorRecord> records)
{
    MonitorEntryList merged;
    if (!merged.Reserve(entries.Count() + records.size()))
        return false;
    std::size_t held = 0;
    std::size_t read = 0;
    while (held < entries.Count() || read < records.size()) {
        const bool heldFirst =
            read == records.size() ||
            (held < entries.Count() &&
             MonitorTimeKey(entries[held].record.time) <= MonitorTimeKey(records[read].time));
        if (heldFirst) {
            const MonitorEntry& entry = entries[held++];
            merged.Append(entry.record, entry.flags & MonitorEntryFlag::kNotLive);
        } else {
            merged.Append(records[read++], MonitorEntryFlag::kNotLive);
        }
    }
    entries = std::move(merged);
    ApplyFilter();
    return true;
}

std::string MonitorLines::RebuiltColumns(const MonitorEntry& entry, std::string body) const
{
    if (entry.address.category == CategoryGarbage)
        return FormatMonitorColumns(entry, options);
    const Telegram& telegram = entry.record.telegram;
    const bool date = (options & MonitorOption::kDate) != 0;
    if (date != ((entry.flags & MonitorEntryFlag::kDateColumn) != 0)) {
        if (date)
            body.insert(0, FormatMonitorDate(entry.record.time));
        else
            body.erase(0, std::min(kMonitorDateWidth, body.size()));
    }
    // The hex column as this telegram has it: a record that only looks like stray bytes has
    // another width than a telegram.
    std::string hexColumn;
    FormatTelegramHex(telegram, entry.record.repeatCount, OwnBusId(), hexColumn);
    const bool hex = (options & MonitorOption::kHex) != 0;
    const std::size_t hexStart = kMonitorTimeWidth + (date ? kMonitorDateWidth : 0);
    if (hex != ((entry.flags & MonitorEntryFlag::kHexColumn) != 0))
        ReplaceMonitorColumn(body, hexStart, hex ? 0 : hexColumn.size(), hex ? hexColumn : std::string());
    const bool wide = (options & MonitorOption::kModuleNames) != 0;
    if (wide != ((entry.flags & MonitorEntryFlag::kWideAddress) != 0)) {
        // Both widths from the column as it reads now: group and own-id columns are shorter.
        const std::size_t addressStart = hexStart + (hex ? hexColumn.size() : 0);
        ReplaceMonitorColumn(body, addressStart, MonitorAddressColumnText(telegram, !wide).size(),
                             MonitorAddressColumnText(telegram, wide));
    }
    return body;
}

void MonitorLines::RebuildLineColumns()
{
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        MonitorEntry& entry = entries[i];
        if (entry.line < 1 || entry.line > LineCount())
            continue;
        std::string& text = lines[static_cast<std::size_t>(entry.line - 1)].text;
        const std::size_t bodyStart = MonitorLineBodyStart(text);
        text = text.substr(0, bodyStart) + RebuiltColumns(entry, text.substr(bodyStart));
        entry.flags = static_cast<std::uint16_t>((entry.flags & ~MonitorEntryFlag::kColumnBits) |
                                                 (options & MonitorEntryFlag::kColumnBits));
    }
}

void MonitorLines::RebuildAlternation()
{
    previousKey_ = 0;
    alternate_ = false;
    const bool on = (options & MonitorOption::kAlternate) != 0;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        const MonitorEntry& entry = entries[i];
        if (entry.line < 1 || entry.line > LineCount())
            continue;
        std::string& text = lines[static_cast<std::size_t>(entry.line - 1)].text;
        if (!on) {
            const std::size_t at = text.find(kMonitorAlternateCode);
            if (at != std::string::npos) {
                const bool alone = at == 0 && text.compare(kMonitorAlternateCode.size(), kMonitorCodesEnd.size(), kMonitorCodesEnd) == 0;
                text.erase(at, kMonitorAlternateCode.size() + (alone ? kMonitorCodesEnd.size() : 0));
            }
            continue;
        }
        if (previousKey_ != 0 && entry.timeKey > previousKey_ + kMonitorAlternationGapMs)
            alternate_ = !alternate_;
        previousKey_ = entry.timeKey;
        if (alternate_)
            text.insert(0, text.starts_with('@') ? std::string(kMonitorAlternateCode) : std::string("@B50@."));
    }
}

bool MonitorLines::ChangeOption(std::uint32_t bit, bool on)
{
    options = on ? options | bit : options & ~bit;
    if ((bit & MonitorOption::kRebuildBits) != 0)
        return true;
    if ((bit & MonitorOption::kAlternate) != 0) {
        RebuildAlternation();
        return false;
    }
    if ((bit & MonitorOption::kColumnBits) == 0)
        return false;
    if ((options & MonitorOption::kGarbage) != 0) {
        options &= ~MonitorOption::kGarbage;
        return true;
    }
    RebuildLineColumns();
    return false;
}

void MonitorLines::Clear()
{
    entries.Clear();
    lines.clear();
    paused = false;
    counters.Reset();
    hiddenRun_ = 0;
    countersChanged_ = true;
}

bool MonitorLines::TakeTrigger() { return std::exchange(triggered_, false); }
bool MonitorLines::TakeCountersChanged() { return std::exchange(countersChanged_, false); }

void MonitorLines::SelectConversation(int line)
{
    if (line < 1 || line > LineCount())
        return;
    const std::int32_t index = lines[static_cast<std::size_t>(line - 1)].entry;
    if (index < 0)
        return;
    const MonitorEntry& clicked = entries[static_cast<std::size_t>(index)];
    if (conversation.Matches(clicked.address)) {
        conversation = MonitorConversation{};
        for (MonitorLine& shown : lines)
            shown.selected = false;
    } else {
        const TelegramClass& a = clicked.address;
        conversation = {a.sourceSegment, a.source, a.targetSegment, a.target, clicked.record.telegram.bytes[5],
                        clicked.record.telegram.bytes[6]};
    }
    // A conversation with the pseudo address 0 on either side would take in unrelated traffic.
    if (conversation.source == 0 || conversation.target == 0)
        return;
    bool allBelong = true;
    for (MonitorLine& shown : lines) {
        if (shown.entry < 0)
            continue;
        if (conversation.Matches(entries[static_cast<std::size_t>(shown.entry)].address))
            shown.selected = true;
        else
            allBelong = false;
    }
    if (!allBelong)
        return;
    for (MonitorLine& shown : lines) {
        if (shown.entry < 0)
            continue;
        const auto& bytes = entries[static_cast<std::size_t>(shown.entry)].record.telegram.bytes;
        shown.selected = bytes[5] == conversation.command && bytes[6] == conversation.data0;
    }
}
