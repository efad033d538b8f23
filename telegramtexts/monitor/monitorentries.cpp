// monitorentries.cpp — the monitor's entry blocks: growth in large steps, and the ring they become at its limit.
#include "telegramtexts/monitor/monitorentries.h"

#include <algorithm>
#include <new>

#include "common/logging.h"

// Turns a time stamp into a sortable number and keeps the monitor's entries in blocks, indexed
// from the blocks' head. Append first drops the oldest entry at the limit, then has Reserve make
// room, then builds the entry in place and classifies its addresses. Dropping and clearing move
// firstSerial_ on by the number of entries gone, so an entry keeps its serial while others leave.
std::int64_t MonitorTimeKey(const LocalTime& time)
{
    constexpr std::int64_t kDayMs = 86'400'000;
    const std::int64_t days = std::int64_t{time.year} * 372 + std::int64_t{time.month} * 31 + time.day;
    const std::int64_t seconds = (std::int64_t{time.hour} * 60 + time.minute) * 60 + time.second;
    return days * kDayMs + seconds * 1000 + time.millisecond;
}

std::size_t MonitorEntryList::GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t firstCapacity)
{
    // Equality grows too, so the result is above needed: 200000 held and 200000 needed give
    // 240000.
    if (needed < capacity)
        return capacity;
    std::size_t grown = capacity == 0 ? firstCapacity : capacity;
    while (grown <= needed)
        grown += kCapacityStep;
    return grown;
}

bool MonitorEntryList::Reserve(std::size_t n)
{
    const std::size_t needed = std::min(count_ + n, limit_);
    const std::size_t grown = std::max(capacity_, std::min(GrownCapacity(capacity_, needed, firstCapacity_), limit_));
    // The room moves on with the oldest entry, so it may need a block even when it does not grow.
    if (blocks_.Cover(grown)) {
        capacity_ = grown;
        return true;
    }
    FILE_LOG->error("MonitorEntriesNotGrown {} -> {}", capacity_, grown);
    return false;
}

void MonitorEntryList::DropOldest(std::size_t n, MonitorDroppedBlocks* dropped)
{
    n = std::min(n, count_);
    count_ -= n;
    firstSerial_ += n;
    blocks_.DropFront(n, dropped);
}

bool MonitorEntryList::Append(const MonitorRecord& record, std::uint16_t flags)
{
    if (count_ == limit_)
        DropOldest(1);
    if (!Reserve(1))
        return false;
    // The old count_ is the free slot behind the last entry; it is raised only once Reserve has
    // succeeded.
    MonitorEntry* entry = new (&blocks_.At(blocks_.Head() + count_++)) MonitorEntry{};
    entry->record = record;
    ClassifyTelegram(record.telegram, entry->address);
    entry->flags = flags;
    return true;
}

void MonitorEntryList::Clear()
{
    // Added before count_ is zeroed, so the next entry gets a serial not used before.
    firstSerial_ += count_;
    count_ = 0;
    blocks_.Rewind();
}

void MonitorEntryList::SetLimit(std::size_t limit, MonitorDroppedBlocks* dropped)
{
    limit_ = std::max<std::size_t>(limit, 1);
    capacity_ = std::min(capacity_, limit_);
    if (count_ > limit_)
        DropOldest(count_ - limit_, dropped);
    blocks_.GiveBack(capacity_, dropped);
}
