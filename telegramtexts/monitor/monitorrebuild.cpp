// monitorrebuild.cpp — the lines of every entry, built on a waiting thread with the rules copied at the rebuild's start.
#include "telegramtexts/monitor/monitorrebuild.h"

#include <utility>

namespace {

// Entries between two looks at the cancel flag: a stop answers within a fraction of a millisecond.
constexpr std::size_t kEntriesBetweenCancelLooks = 4096;

}  // namespace

// Takes the older of the two fronts at each step, so both inputs must already be in time order.
// Entry times 10 and 20 with record times 10 and 15 come out as entry 10, record 10, record 15,
// entry 20. A cancel leaves `merged` partly filled.
bool MergeMonitorRecords(const MonitorEntryList& entries, std::span<const MonitorRecord> records,
                         MonitorEntryList& merged, const std::atomic<bool>* cancel)
{
    std::size_t held = 0;
    std::size_t read = 0;
    while (held < entries.Count() || read < records.size()) {
        // held + read is the number merged so far, so the flag is also looked at before the first
        // one.
        if (cancel != nullptr && (held + read) % kEntriesBetweenCancelLooks == 0 && cancel->load())
            return false;
        // The order of the tests keeps both reads in range: a record is looked at only while some
        // remain, and once the entries are used up the record is taken.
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
    return true;
}

MonitorRebuilt MonitorRebuild::Build(const MonitorEntryList& heldEntries, MonitorRebuildStart start,
                                     const std::atomic<bool>* cancel)
{
    MonitorRebuilt rebuilt;
    if (start.merge.has_value()) {
        MonitorMerge& merge = *start.merge;
        // Room for a million entries is hundreds of blocks, each slow to get: they are had here,
        // not on the thread that started the merge.
        if (!merge.merged.Reserve(heldEntries.Count() + merge.records.size())) {
            rebuilt.unmerged = std::move(merge.records);
            return rebuilt;
        }
        // A merge stopped half way is dropped whole, like a rebuild.
        if (!MergeMonitorRecords(heldEntries, merge.records, merge.merged, cancel))
            return rebuilt;
        // The lines now belong to the merged list, which goes out with them; the held list stays
        // as it was.
        rebuilt.entries = std::move(merge.merged);
    }
    const MonitorEntryList& entries = rebuilt.entries.has_value() ? *rebuilt.entries : heldEntries;
    bool paused = start.paused;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        if (cancel != nullptr && i % kEntriesBetweenCancelLooks == 0 && cancel->load())
            break;
        const auto serial = static_cast<std::uint32_t>(entries.FirstSerial() + i);
        const int displayClass = AddMonitorEntryLine(entries[i], serial, start.rules, rebuilt.set);
        if (displayClass == kClassHidden)
            continue;
        // The size is read after the line was added, so it is that line's number counted from 1; a
        // later line that passes the test replaces it.
        if (start.anchorKey != 0 && rebuilt.set.previousKey <= start.anchorKey)
            rebuilt.scrollLine = static_cast<int>(rebuilt.set.lines.size());
        // Setting paused here lets only the first trigger count; a rebuild that starts paused
        // selects none.
        if (displayClass == kClassTrigger && !paused) {
            paused = true;
            rebuilt.triggered = true;
            SelectOnlyLastLine(rebuilt.set);
        }
    }
    return rebuilt;
}

// quit_ is set under the mutex so the thread cannot miss it between testing its condition and
// falling asleep. The cancel flag cuts a running build short, and a rebuild still waiting is not
// begun.
MonitorRebuild::~MonitorRebuild()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        cancel_.store(true);
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void MonitorRebuild::MakeThread()
{
    if (!thread_.joinable())
        thread_ = std::thread(&MonitorRebuild::Run, this);
}

void MonitorRebuild::Start(const MonitorEntryList& entries, MonitorRebuildStart start)
{
    // The old build must be over before the cancel flag is cleared below, or it would run on. The
    // list is kept by address and has to outlive the build.
    Stop();
    MakeThread();
    {
        const std::lock_guard lock(mutex_);
        entries_ = &entries;
        waiting_ = std::move(start);
        cancel_.store(false);
    }
    changed_.notify_all();
}

MonitorRebuilt MonitorRebuild::Take()
{
    const std::lock_guard lock(mutex_);
    finished_.store(false);
    return std::exchange(rebuilt_, MonitorRebuilt{});
}

// Needs a rebuild started and neither stopped nor taken since; otherwise nothing sets finished_
// and the wait goes on.
MonitorRebuilt MonitorRebuild::Finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_.load(); });
    finished_.store(false);
    return std::exchange(rebuilt_, MonitorRebuilt{});
}

// The thread empties waiting_ and sets building_ under one hold of the mutex, so a pending rebuild
// shows in one of the two. One still waiting is dropped; one being built is cancelled and waited
// for, and what it published is cleared afterwards.
void MonitorRebuild::Stop()
{
    std::unique_lock lock(mutex_);
    waiting_.reset();
    cancel_.store(true);
    changed_.wait(lock, [this] { return !building_; });
    finished_.store(false);
    rebuilt_ = MonitorRebuilt{};
}

void MonitorRebuild::Retire(MonitorLineList lines, std::optional<MonitorEntryList> entries)
{
    MakeThread();
    {
        const std::lock_guard lock(mutex_);
        retired_.push_back({std::move(lines), std::move(entries), {}});
    }
    changed_.notify_all();
}

void MonitorRebuild::Retire(MonitorDroppedBlocks blocks)
{
    MakeThread();
    {
        const std::lock_guard lock(mutex_);
        retired_.push_back({{}, std::nullopt, std::move(blocks)});
    }
    changed_.notify_all();
}

void MonitorRebuild::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || waiting_.has_value() || !retired_.empty(); });
        if (quit_)
            return;
        if (!retired_.empty()) {
            // Swapped out so that the freeing runs without the mutex and holds up no caller.
            std::vector<Retired> retired;
            retired.swap(retired_);
            lock.unlock();
            retired.clear();
            lock.lock();
            continue;
        }
        MonitorRebuildStart start = *std::exchange(waiting_, std::nullopt);
        const MonitorEntryList& entries = *entries_;
        building_ = true;
        lock.unlock();
        MonitorRebuilt rebuilt = Build(entries, std::move(start), &cancel_);
        lock.lock();
        building_ = false;
        // The result is in place before finished_ turns true, so a caller that sees Finished()
        // finds it in Take. A cancelled build comes through here too.
        rebuilt_ = std::move(rebuilt);
        finished_.store(true);
        changed_.notify_all();
    }
}
