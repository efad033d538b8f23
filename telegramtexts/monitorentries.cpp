// monitorentries.cpp — the monitor's entry array and its growth in large steps.
#include "telegramtexts/monitorentries.h"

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

bool MonitorEntryList::Reserve(std::size_t n)
{
    const std::size_t grown = GrownCapacity(capacity_, count_ + n, firstCapacity_);
    if (grown == capacity_)
        return true;
    // Reallocation keeps the held entries; a large block is remapped rather than copied, so
    // the live feed does not stall at a growth step.
    void* bigger = std::realloc(entries_.get(), grown * sizeof(MonitorEntry));
    if (bigger == nullptr) {
        FILE_LOG->error("MonitorEntriesNotGrown {} -> {}", capacity_, grown);
        return false;
    }
    (void)entries_.release();
    entries_.reset(static_cast<MonitorEntry*>(bigger));
    capacity_ = grown;
    return true;
}

bool MonitorEntryList::Append(const MonitorRecord& record, std::uint16_t flags)
{
    if (!Reserve(1))
        return false;
    MonitorEntry* entry = new (entries_.get() + count_++) MonitorEntry{};
    entry->record = record;
    entry->flags = flags;
    return true;
}
