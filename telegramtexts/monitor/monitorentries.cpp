// monitorentries.cpp — the monitor's entry blocks: growth in large steps, and the ring they become at its limit.
#include "telegramtexts/monitor/monitorentries.h"

#include <algorithm>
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

bool MonitorEntryList::CoverRoom(std::size_t capacity)
{
    const std::size_t had = blocks_.size();
    while (blocks_.size() * kBlockEntries < head_ + capacity) {
        Block block = spare_ ? std::move(spare_)
                             : Block(static_cast<MonitorEntry*>(std::malloc(kBlockEntries * sizeof(MonitorEntry))));
        if (!block) {
            blocks_.resize(had);
            return false;
        }
        blocks_.push_back(std::move(block));
    }
    return true;
}

bool MonitorEntryList::Reserve(std::size_t n)
{
    const std::size_t needed = std::min(count_ + n, limit_);
    const std::size_t grown = std::max(capacity_, std::min(GrownCapacity(capacity_, needed, firstCapacity_), limit_));
    // The room moves on with the oldest entry, so it may need a block even when it does not grow.
    if (CoverRoom(grown)) {
        capacity_ = grown;
        return true;
    }
    FILE_LOG->error("MonitorEntriesNotGrown {} -> {}", capacity_, grown);
    return false;
}

void MonitorEntryList::DropOldest(std::size_t n)
{
    n = std::min(n, count_);
    head_ += n;
    count_ -= n;
    firstSerial_ += n;
    const std::size_t emptied = std::min(head_ / kBlockEntries, blocks_.size());
    if (emptied == 0)
        return;
    // At the limit the next block the newest entries need is this one, so the ring does not
    // ask for memory as it runs.
    if (!spare_)
        spare_ = std::move(blocks_.front());
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(emptied));
    head_ -= emptied * kBlockEntries;
}

bool MonitorEntryList::Append(const MonitorRecord& record, std::uint16_t flags)
{
    if (count_ == limit_)
        DropOldest(1);
    if (!Reserve(1))
        return false;
    MonitorEntry* entry = new (&At(head_ + count_++)) MonitorEntry{};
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
    capacity_ = std::min(capacity_, limit_);
    if (count_ > limit_)
        DropOldest(count_ - limit_);
    while (!blocks_.empty() && (blocks_.size() - 1) * kBlockEntries >= head_ + capacity_)
        blocks_.pop_back();
    spare_.reset();
}
