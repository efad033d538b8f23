// monitorentries.h — the bus monitor's list of seen telegrams: entries in arrival order, the oldest going at the cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "protocol/monitorrecord.h"
#include "protocol/telegramclass.h"
#include "telegramtexts/monitor/monitorblocks.h"

// Bits of MonitorEntry::flags.
namespace MonitorEntryFlag {
inline constexpr std::uint16_t kNotLive = 0x1000;       // read from a file or the coupler's recording
}  // namespace MonitorEntryFlag

// The raw record and what its classification found; a line's text is made from it when the
// line is drawn, so an entry costs the same whatever its line shows.
struct MonitorEntry {
    MonitorRecord record;
    TelegramClass address;       // addresses and category, classified when the entry is appended
    std::uint16_t flags = 0;
};
// Entries are made in place in raw blocks and never destroyed one by one.
static_assert(std::is_trivially_copyable_v<MonitorEntry>);

// One number of milliseconds per time stamp that orders stamps like the calendar does: every
// month counts 31 days and every year 372, so no day of one year can reach the next year's.
std::int64_t MonitorTimeKey(const LocalTime& time);

// The entries in arrival order, at most Limit() of them: at the limit the oldest entry makes
// room for the new one. Room grows in large steps (the first step 200000, then 40000 each,
// never past the limit) so a long live session does not make room per telegram. The room is
// held in blocks that never move: growing adds blocks, and the oldest entries go with their
// block, so neither copies the entries that stay. Every entry has a serial number, counted
// from the first entry ever appended; entry 0 has FirstSerial().
class MonitorEntryList {
public:
    static constexpr std::size_t kFirstCapacity = 200000;
    static constexpr std::size_t kCapacityStep = 40000;
    static constexpr std::size_t kNoLimit = SIZE_MAX / sizeof(MonitorEntry);
    static constexpr std::size_t kBlockEntries = 4096;

    // A list whose number of entries is known beforehand (a file's) may take a smaller first step.
    explicit MonitorEntryList(std::size_t firstCapacity = kFirstCapacity, std::size_t limit = kNoLimit)
        : firstCapacity_(firstCapacity), limit_(limit < 1 ? 1 : limit) {}
    MonitorEntryList(MonitorEntryList&&) = default;
    MonitorEntryList& operator=(MonitorEntryList&&) = default;
    MonitorEntryList(const MonitorEntryList&) = delete;
    MonitorEntryList& operator=(const MonitorEntryList&) = delete;

    // Room for n more entries, as far as the limit goes. False, with the list unchanged, when
    // the memory cannot be had.
    bool Reserve(std::size_t n);
    // Appends the record with its addresses classified; false when no room could be made.
    bool Append(const MonitorRecord& record, std::uint16_t flags = 0);
    // Count 0; the room stays, the serials go on.
    void Clear();
    // At most `limit` entries (at least 1) from now on; the oldest go at once when more are
    // held, and room beyond the limit is given back (into `dropped` when given, else freed).
    void SetLimit(std::size_t limit, MonitorDroppedBlocks* dropped = nullptr);

    std::size_t Count() const { return count_; }
    std::size_t Capacity() const { return capacity_; }
    std::size_t Limit() const { return limit_; }
    std::uint64_t FirstSerial() const { return firstSerial_; }
    // The blocks the room takes (each kBlockEntries entries), besides one kept spare.
    std::size_t Blocks() const { return blocks_.Count(); }
    MonitorEntry& operator[](std::size_t i) { return blocks_.At(blocks_.Head() + i); }
    const MonitorEntry& operator[](std::size_t i) const { return blocks_.At(blocks_.Head() + i); }

    // The capacity Reserve reaches from `capacity` for `needed` entries (without a limit).
    static std::size_t GrownCapacity(std::size_t capacity, std::size_t needed,
                                     std::size_t firstCapacity = kFirstCapacity);

private:
    void DropOldest(std::size_t n, MonitorDroppedBlocks* dropped = nullptr);

    MonitorBlocks<MonitorEntry, kBlockEntries> blocks_;
    std::size_t firstCapacity_ = kFirstCapacity;
    std::size_t limit_ = kNoLimit;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    std::uint64_t firstSerial_ = 0;
};
