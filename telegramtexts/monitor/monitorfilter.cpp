// monitorfilter.cpp — the display class of a telegram from the options and the filter entries, the entry texts and the counters.
#include "telegramtexts/monitor/monitorfilter.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "telegramtexts/monitor/monitortexts.h"

namespace {

// Decides how a telegram is displayed and keeps the filter entries and counters that go with it.
// The options give a base class from the category; if that is not hidden, the telegram is tested
// against the filter entries, and the strongest matching kind decides. Both sides of a test read
// the own segment as 0, so its id and 0 mean the same. The filter set holds its entries in a fixed
// array whose first count_ slots are live. The texts and counters only present these results.
bool IsSameFilterAddressPair(const MonitorFilterEntry& a, const MonitorFilterEntry& b)
{
    return a.sourceSegment == b.sourceSegment && a.sourceModule == b.sourceModule &&
           a.targetSegment == b.targetSegment && a.targetModule == b.targetModule;
}

bool AnyMonitorOption(std::uint32_t options, std::uint32_t bits) { return (options & bits) != 0; }

int MonitorAckClass(const TelegramClass& address, std::uint32_t options)
{
    // An acknowledgement whose source equals its target is a ping and follows kPings alone; the
    // others follow kAcks alone.
    const bool ping = address.source == address.target;
    if ((ping && AnyMonitorOption(options, MonitorOption::kPings)) || (!ping && AnyMonitorOption(options, MonitorOption::kAcks)))
        return kClassAck;
    return kClassHidden;
}

// The telegram side of a filter test, with the own segment read as 0.
struct MonitorFilterProbe {
    int sourceSegment;
    int source;
    int targetSegment;
    int target;
    bool group;
};

// With own segment 5, both 5 and 0 become 0 and compare equal, while 6 stays 6.
int OwnSegmentAsZero(int segment, int ownSegment) { return segment == ownSegment ? 0 : segment; }

bool FilterSourceMatches(const MonitorFilterEntry& f, const MonitorFilterProbe& t, const MonitorOwnAddress& own)
{
    const int segment = OwnSegmentAsZero(f.sourceSegment, own.segment);
    switch (f.sourceKind) {
    case kSidePc: return t.sourceSegment == 0 && t.source == own.busId;
    case kSideSegment: return t.sourceSegment == segment;
    case kSideModule: return t.sourceSegment == segment && t.source == f.sourceModule;
    // kSideAny ends here, and so does kSideGroup, which has no case on the source side: neither
    // restricts the source.
    default: return true;
    }
}

bool FilterTargetMatches(const MonitorFilterEntry& f, const MonitorFilterProbe& t, const MonitorOwnAddress& own)
{
    const int segment = OwnSegmentAsZero(f.targetSegment, own.segment);
    switch (f.targetKind) {
    // A group number may equal the own bus id, so group telegrams are ruled out here.
    case kSidePc: return t.targetSegment == 0 && t.target == own.busId && !t.group;
    case kSideSegment: return t.targetSegment == segment;
    case kSideModule: return t.targetSegment == segment && t.target == f.targetModule && !t.group;
    // targetModule holds the group number here; only the group flag tells group 12 from module 12.
    case kSideGroup: return t.targetSegment == segment && t.target == f.targetModule && t.group;
    default: return true;
    }
}

// "%s " with the own segment's word, else the word for a segment and its number.
std::string FilterSegmentWords(int segment, int ownSegment)
{
    if (segment == ownSegment)
        return LangText(Text::kOwnSegment) + " ";
    return fmt::format("{} {}", LangText(Text::kSegment), segment);
}

std::string FilterSideText(int kind, int segment, int module, int ownSegment)
{
    switch (kind) {
    case kSidePc: return "VEK+";
    case kSideSegment: return FilterSegmentWords(segment, ownSegment);
    // The bus addresses the own segment as 0; the reader sees it under its id, as the tree shows it.
    case kSideModule: return fmt::format("S{} M{}", segment == 0 ? ownSegment : segment, module);
    case kSideGroup: return fmt::format("S{} G{}", segment == 0 ? ownSegment : segment, module);
    default: return {};
    }
}

std::string FilterKindText(int kind)
{
    switch (kind) {
    case kFilterHide: return LangText(Text::kHide_30);
    case kFilterShowOnly: return LangText(Text::kShowOnly);
    case kFilterHighlight4: return LangText(Text::kMarkCyan);
    case kFilterHighlight5: return LangText(Text::kMarkYellow);
    case kFilterHighlight6: return LangText(Text::kMarkGreen);
    case kFilterHighlight7: return LangText(Text::kMarkPink);
    case kFilterTrigger: return "Trigger";
    default: return "  ";
    }
}

}  // namespace

void MonitorFilterSet::Add(const MonitorFilterEntry& entry)
{
    auto held = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    // remove_if moves the kept entries to the front in their order; the slots behind the new
    // count_ hold leftovers that are not read as entries.
    held = std::remove_if(entries_.begin(), held, [&](const MonitorFilterEntry& e) { return IsSameFilterAddressPair(e, entry); });
    count_ = static_cast<std::size_t>(held - entries_.begin());
    // Checked after the removal, so a kFilterRemove entry clears its address pair and is not
    // stored itself.
    if (entry.kind == kFilterRemove)
        return;
    // Tested after the pair was dropped: with ten held and one of them replaced, nine remain and
    // the oldest keeps its place.
    if (count_ == kMaxEntries)
        Remove(0);
    entries_[count_++] = entry;
}

bool MonitorFilterSet::Append(const MonitorFilterEntry& entry)
{
    if (count_ == kMaxEntries)
        return false;
    entries_[count_++] = entry;
    return true;
}

void MonitorFilterSet::Remove(std::size_t index)
{
    if (index >= count_)
        return;
    // Closes the gap and keeps the order, on which Add relies when it takes index 0 as the oldest.
    // The ranges overlap, which a forward copy allows because the destination starts first.
    std::copy(entries_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              entries_.begin() + static_cast<std::ptrdiff_t>(count_), entries_.begin() + static_cast<std::ptrdiff_t>(index));
    --count_;
}

int MonitorBaseClass(const TelegramClass& address, std::uint8_t command, std::uint32_t options)
{
    using namespace MonitorOption;
    switch (address.category) {
    case CategoryAck: return MonitorAckClass(address, options);
    case CategoryStatus:
        if (command == kMonitorStatus105)
            return AnyMonitorOption(options, kStatus105) ? kClassStatus : kClassHidden;
        return AnyMonitorOption(options, kStatus) ? kClassStatus : kClassHidden;
    // No option hides errors; only a filter entry can.
    case CategoryError: return kClassError;
    case CategoryCommand: return AnyMonitorOption(options, kCommands) ? kClassNormal : kClassHidden;
    case CategoryValue: return AnyMonitorOption(options, kValues) ? kClassStatus : kClassHidden;
    case CategoryGarbage:
        // Both bits are needed, so kGarbage without kHex still hides the record.
        return (options & (kGarbage | kHex)) == (kGarbage | kHex) ? kClassGarbage : kClassHidden;
    default: return AnyMonitorOption(options, kOther) ? kClassNormal : kClassHidden;
    }
}

int ClassifyMonitorTelegram(const TelegramClass& address, std::uint8_t command, std::uint32_t options,
                            const MonitorFilterSet& filters, const MonitorOwnAddress& own)
{
    const int base = MonitorBaseClass(address, command, options);
    // Leaving here for a hidden base keeps every filter kind, highlights and trigger included,
    // from bringing the telegram back.
    if (base == kClassHidden || filters.Count() == 0)
        return base;
    bool anyShowOnly = false;
    // Indexed by filter kind, up to kFilterTrigger at 11. Matches are gathered first and ranked
    // afterwards, so the order of the entries does not affect the result.
    std::array<bool, 12> matched{};
    const MonitorFilterProbe probe{OwnSegmentAsZero(address.sourceSegment, own.segment), address.source,
                            OwnSegmentAsZero(address.targetSegment, own.segment), address.target, address.isGroup != 0};
    for (std::size_t i = 0; i < filters.Count(); ++i) {
        const MonitorFilterEntry& f = filters[i];
        // Noted whether or not the entry matches, since one show-only entry is enough to hide what
        // no entry matches.
        anyShowOnly = anyShowOnly || f.kind == kFilterShowOnly;
        // The bound comes first, so a kind of 12 or more is passed over instead of writing outside
        // the array.
        if (f.kind < matched.size() && FilterSourceMatches(f, probe, own) && FilterTargetMatches(f, probe, own))
            matched[f.kind] = true;
    }
    if (matched[kFilterHide])
        return kClassHidden;
    if (matched[kFilterTrigger])
        return kClassTrigger;
    // Ranked 7, 5, 6, 4: a telegram matched by kinds 4 and 6 gets 6. The kind is returned as the
    // class because both use the same numbers.
    for (int kind : {kFilterHighlight7, kFilterHighlight5, kFilterHighlight6, kFilterHighlight4})
        if (matched[static_cast<std::size_t>(kind)])
            return kind;
    if (matched[kFilterShowOnly])
        return base;
    // Reached without any match: hidden if a show-only entry exists, else the base class stands.
    return anyShowOnly ? kClassHidden : base;
}

std::string FormatFilterEntryText(const MonitorFilterEntry& entry, int ownSegment)
{
    // For example, a trigger from module 7 in segment 0 to group 12 in segment 0, with own segment
    // 5, reads "Trigger S5 M7 -> S5 G12".
    std::string text = FilterKindText(entry.kind);
    // A group on the source side is passed as kSideAny and yields no text, in line with the match,
    // where it does not restrict the source.
    if (entry.sourceKind != kSideAny)
        text += " " + FilterSideText(entry.sourceKind == kSideGroup ? int{kSideAny} : int{entry.sourceKind}, entry.sourceSegment,
                               entry.sourceModule, ownSegment);
    if (entry.targetKind != kSideAny)
        text += " -> " + FilterSideText(entry.targetKind, entry.targetSegment, entry.targetModule, ownSegment);
    return text;
}

void MonitorCounters::Count(int displayClass, int category)
{
    if (displayClass <= kClassHidden)
        return;
    switch (category) {
    case CategoryAck: ++ack; break;
    case CategoryStatus: ++status; break;
    case CategoryError: ++error; break;
    case CategoryCommand: ++command; break;
    case CategoryValue: ++values; break;
    // Garbage and other categories have no counter of their own but still reach the total, which
    // can therefore exceed the sum of the five.
    default: break;
    }
    ++total;
}

std::string MonitorCounters::Label() const { return fmt::format("({})", total); }

std::string MonitorCounters::Tooltip() const
{
    return fmt::format("Total: {}\nACK: {}\nStatus: {}\nFehler: {}\nCmnd: {}\nValues: {}", total, ack, status, error,
                       command, values);
}
