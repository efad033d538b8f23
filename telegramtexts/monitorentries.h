// monitorentries.h — the bus monitor's list of seen telegrams: one growing array of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "protocol/monitorrecord.h"
#include "protocol/telegramclass.h"

// Bits of MonitorEntry::flags: the columns a line was built with, and where it came from.
namespace MonitorEntryFlag {
inline constexpr std::uint16_t kWideAddress = 0x0008;   // same bit as the option that asks for it
inline constexpr std::uint16_t kHexColumn = 0x0040;
inline constexpr std::uint16_t kDateColumn = 0x0100;
inline constexpr std::uint16_t kColumnBits = kWideAddress | kHexColumn | kDateColumn;
inline constexpr std::uint16_t kNotLive = 0x1000;       // read from a file or the coupler's recording
inline constexpr std::uint16_t kKeptBits = 0xF000;      // left as they are when a line is built
}  // namespace MonitorEntryFlag

struct MonitorEntry {
    MonitorRecord record;
    std::int32_t line = 0;       // 1-based line showing the entry; 0: none of its own
    std::int64_t timeKey = 0;    // the time stamp in milliseconds, set when its line is built
    TelegramClass address;       // addresses and category, rewritten whenever its line is built
    std::uint16_t flags = 0;
};
// The array grows by reallocation, which may move the entries without copying them one by one.
static_assert(std::is_trivially_copyable_v<MonitorEntry>);

// One number of milliseconds per time stamp that orders stamps like the calendar does: every
// month counts 31 days and every year 372, so no day of one year can reach the next year's.
std::int64_t MonitorTimeKey(const LocalTime& time);

// The entries in arrival order. Room grows in large steps (the first step 200000, then 40000
// each) so a long live session does not copy the array per telegram; there is always at least
// one free element after a successful Reserve.
class MonitorEntryList {
public:
    static constexpr std::size_t kFirstCapacity = 200000;
    static constexpr std::size_t kCapacityStep = 40000;

    // A list whose number of entries is known beforehand (a file's) may take a smaller first step.
    explicit MonitorEntryList(std::size_t firstCapacity = kFirstCapacity) : firstCapacity_(firstCapacity) {}

    // Room for n more entries. False, with the list unchanged, when the memory cannot be had.
    bool Reserve(std::size_t n);
    // Appends the record with zeroed addresses and flags; false when no room could be made.
    bool Append(const MonitorRecord& record, std::uint16_t flags = 0);
    // Count 0; the array stays.
    void Clear() { count_ = 0; }

    std::size_t Count() const { return count_; }
    std::size_t Capacity() const { return capacity_; }
    MonitorEntry& operator[](std::size_t i) { return entries_.get()[i]; }
    const MonitorEntry& operator[](std::size_t i) const { return entries_.get()[i]; }

    // The capacity Reserve reaches from `capacity` for `needed` entries.
    static std::size_t GrownCapacity(std::size_t capacity, std::size_t needed,
                                     std::size_t firstCapacity = kFirstCapacity);

private:
    struct FreeEntries {
        void operator()(MonitorEntry* entries) const { std::free(entries); }
    };
    std::unique_ptr<MonitorEntry, FreeEntries> entries_;
    std::size_t firstCapacity_ = kFirstCapacity;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};
