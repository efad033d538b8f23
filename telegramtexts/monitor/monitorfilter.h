// monitorfilter.h — what the bus monitor shows: the filter entries, the display class of a telegram, the counters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/monitoroptions.h"
#include "telegramtexts/monitor/monitorentries.h"

// The command byte of the Status telegram that has its own option.
inline constexpr std::uint8_t kMonitorStatus105 = 105;

// Display classes of a telegram.
enum MonitorClass : int {
    kClassHidden = 1,
    kClassError = 2,
    kClassNormal = 3,
    kClassHighlight4 = 4,   // 4-7: the highlight kinds of the filter, same numbers
    kClassHighlight7 = 7,
    kClassAck = 8,
    kClassStatus = 9,       // Status and Values
    kClassGarbage = 10,
    kClassTrigger = 11,
};

// Filter kinds and the address kinds of either side.
enum MonitorFilterKind : std::uint8_t {
    kFilterRemove = 0, kFilterHide = 1, kFilterShowOnly = 3,
    kFilterHighlight4 = 4, kFilterHighlight5 = 5, kFilterHighlight6 = 6, kFilterHighlight7 = 7,
    kFilterTrigger = 11,
};
enum MonitorSideKind : std::uint8_t { kSideAny = 0, kSidePc = 1, kSideSegment = 2, kSideModule = 3, kSideGroup = 4 };

struct MonitorFilterEntry {
    std::uint8_t kind = kFilterShowOnly;
    std::uint8_t sourceKind = kSideAny;
    std::uint8_t sourceSegment = 0;   // 0: the project's own segment
    std::uint8_t sourceModule = 0;
    std::uint8_t targetKind = kSideAny;
    std::uint8_t targetSegment = 0;
    std::uint8_t targetModule = 0;    // module id or group number

    friend bool operator==(const MonitorFilterEntry&, const MonitorFilterEntry&) = default;
};
static_assert(sizeof(MonitorFilterEntry) == 7);

// Up to ten entries in the order they were added.
class MonitorFilterSet {
public:
    static constexpr std::size_t kMaxEntries = 10;

    // Drops every held entry of the same address pair (kinds aside); then, unless the kind is
    // kFilterRemove, appends the entry, dropping the oldest when ten are held.
    void Add(const MonitorFilterEntry& entry);
    // Appends without the pair check; false when ten are held.
    bool Append(const MonitorFilterEntry& entry);
    void Replace(std::size_t index, const MonitorFilterEntry& entry) { entries_[index] = entry; }
    void Remove(std::size_t index);
    void Clear() { count_ = 0; }

    std::size_t Count() const { return count_; }
    const MonitorFilterEntry& operator[](std::size_t i) const { return entries_[i]; }

private:
    std::array<MonitorFilterEntry, kMaxEntries> entries_{};
    std::size_t count_ = 0;
};

// Who the program is on the bus, for the "PC" side kind and the own-segment rule.
struct MonitorOwnAddress {
    int segment = 0;   // the project's own segment id; counts as 0 wherever it appears
    int busId = 0;
};

// The class from category and options alone.
int MonitorBaseClass(const TelegramClass& address, std::uint8_t command, std::uint32_t options);
// The class after the filter entries; a filter never shows what the options hide.
int ClassifyMonitorTelegram(const TelegramClass& address, std::uint8_t command, std::uint32_t options,
                            const MonitorFilterSet& filters, const MonitorOwnAddress& own);

// The readable form of a filter entry, as the filter list shows it.
std::string FormatFilterEntryText(const MonitorFilterEntry& entry, int ownSegment);

// The six counters of shown telegrams.
struct MonitorCounters {
    std::int32_t total = 0, ack = 0, status = 0, error = 0, command = 0, values = 0;

    // A shown telegram (class above 1) counts in its category and in the total.
    void Count(int displayClass, int category);
    void Reset() { *this = MonitorCounters{}; }
    // "(total)" and the breakdown, as the counter button shows them.
    std::string Label() const;
    std::string Tooltip() const;
};
