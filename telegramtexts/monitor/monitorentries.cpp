// monitorentries.cpp — the monitor's entry array: growth in large steps, and the ring it becomes at its limit.
#include "telegramtexts/monitor/monitorentries.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/logging.h"

std::int64_t MonitorTimeKey(const LocalTime& time)
{
    constexpr std::int64_t kDayMs = 86'400'000;
    const std::int64_t days = std::int64_t{time.year} * 372 + std::int64_t{time.month} * 31 + time.day;
    const std::int64_t seconds = (std::int64_t{time.hour} * 60 + time.minute) * 60 + time.second;
    return days * kDayMs + seconds * 1000 + time.millisecond;
}

std::size_t MonitorEntryList::GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t firstCapacity)
{
    if (needed < capacity)
        return capacity;
    std::size_t grown = capacity == 0 ? firstCapacity : capacity;
    while (grown <= needed)
        grown += kCapacityStep;
    return grown;
}

bool MonitorEntryList::Regrow(std::size_t capacity)
{
    if (head_ == 0 || count_ == 0) {
        // Reallocation keeps the held entries; a large block is remapped rather than copied,
        // so the live feed does not stall at a growth step.
        void* moved = std::realloc(entries_.get(), capacity * sizeof(MonitorEntry));
        if (moved == nullptr)
            return false;
        (void)entries_.release();
        entries_.reset(static_cast<MonitorEntry*>(moved));
    } else {
        auto* moved = static_cast<MonitorEntry*>(std::malloc(capacity * sizeof(MonitorEntry)));
        if (moved == nullptr)
            return false;
        const std::size_t kept = std::min(count_, capacity);
        const std::size_t tail = std::min(kept, capacity_ - head_);
        std::memcpy(static_cast<void*>(moved), entries_.get() + head_, tail * sizeof(MonitorEntry));
        std::memcpy(static_cast<void*>(moved + tail), entries_.get(), (kept - tail) * sizeof(MonitorEntry));
        entries_.reset(moved);
    }
    head_ = 0;
    capacity_ = capacity;
    return true;
}

bool MonitorEntryList::Reserve(std::size_t n)
{
    const std::size_t needed = std::min(count_ + n, limit_);
    const std::size_t grown = std::min(GrownCapacity(capacity_, needed, firstCapacity_), limit_);
    if (grown <= capacity_)
        return true;
    if (Regrow(grown))
        return true;
    FILE_LOG->error("MonitorEntriesNotGrown {} -> {}", capacity_, grown);
    return false;
}

void MonitorEntryList::DropOldest(std::size_t n)
{
    n = std::min(n, count_);
    head_ = capacity_ == 0 ? 0 : (head_ + n) % capacity_;
    count_ -= n;
    firstSerial_ += n;
}

bool MonitorEntryList::Append(const MonitorRecord& record, std::uint16_t flags)
{
    if (count_ == limit_)
        DropOldest(1);
    if (!Reserve(1))
        return false;
    MonitorEntry* entry = new (entries_.get() + Slot(count_++)) MonitorEntry{};
    entry->record = record;
    ClassifyTelegram(record.telegram, entry->address);
    entry->flags = flags;
    return true;
}

void MonitorEntryList::Clear()
{
    firstSerial_ += count_;
    count_ = 0;
    head_ = 0;
}

void MonitorEntryList::SetLimit(std::size_t limit)
{
    limit_ = std::max<std::size_t>(limit, 1);
    if (count_ > limit_)
        DropOldest(count_ - limit_);
    // A failed shrink keeps the larger array; the count holds the limit all the same.
    if (capacity_ > limit_ && !Regrow(limit_))
        FILE_LOG->warn("MonitorEntriesNotShrunk {} -> {}", capacity_, limit_);
}
