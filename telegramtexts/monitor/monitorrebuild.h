// monitorrebuild.h — every line of the bus monitor built anew from its entries on a thread of its own, while the old lines stay shown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "telegramtexts/monitor/monitorentries.h"
#include "telegramtexts/monitor/monitorlinebuilder.h"

// Records read back from elsewhere, to be taken in among the entries before the lines are built.
struct MonitorMerge {
    std::vector<MonitorRecord> records;
    MonitorEntryList merged;   // empty: the rebuild's thread makes room for the entries and the records
};

// What a rebuild starts from, copied when it starts.
struct MonitorRebuildStart {
    MonitorLineRules rules;
    bool paused = false;
    std::int64_t anchorKey = 0;   // the time of the line at the view's top; 0: none
    std::optional<MonitorMerge> merge;
};

// What a rebuild made.
struct MonitorRebuilt {
    MonitorLineSet set;
    int scrollLine = 1;       // the last line at or before the anchor's time
    bool triggered = false;   // a trigger line paused the monitor; it is selected
    std::optional<MonitorEntryList> entries;   // a merge's entries, which the lines belong to
    // A merge's records when no room could be made for them all: nothing was built.
    std::vector<MonitorRecord> unmerged;
};

// Fills `merged` (empty, with room for them all) with the entries and the records by time, an
// entry before a record of the same time; the records are marked not live. False when `cancel`
// was set on the way.
bool MergeMonitorRecords(const MonitorEntryList& entries, std::span<const MonitorRecord> records,
                         MonitorEntryList& merged, const std::atomic<bool>* cancel = nullptr);

// Builds the lines of every entry the list holds when a rebuild starts (after merging records
// in, when asked), on a thread that waits for the next rebuild in between and frees the lines
// and entries a rebuild replaced (a million lines take a millisecond to free). While it builds,
// the thread reads the entries and shares nothing else, so the list must not change until the
// rebuild has finished or been stopped: the owner holds new records back and stops the rebuild
// before it changes the list.
class MonitorRebuild {
public:
    MonitorRebuild() = default;
    ~MonitorRebuild();
    MonitorRebuild(const MonitorRebuild&) = delete;
    MonitorRebuild& operator=(const MonitorRebuild&) = delete;

    // The same rebuild on the calling thread.
    static MonitorRebuilt Build(const MonitorEntryList& entries, MonitorRebuildStart start,
                                const std::atomic<bool>* cancel = nullptr);

    // Makes the thread now rather than at the first rebuild: making one takes a few tenths of a
    // millisecond.
    void MakeThread();
    // Stops a running rebuild and starts one on the thread.
    void Start(const MonitorEntryList& entries, MonitorRebuildStart start);
    // Whether the thread has built every line of the rebuild started last.
    bool Finished() const { return finished_.load(); }
    // Once finished: the lines, taken out of the rebuild.
    MonitorRebuilt Take();
    // Waits until the rebuild started last has finished, then takes its lines.
    MonitorRebuilt Finish();
    // Asks the thread to stop building, waits until it has and drops what it built.
    void Stop();
    // Hands lines, and the entries they belonged to if those went too, over to the thread to free.
    void Retire(MonitorLineList lines, std::optional<MonitorEntryList> entries = std::nullopt);
    // The same for blocks the lines and entries gave back when their oldest went.
    void Retire(MonitorDroppedBlocks blocks);

private:
    struct Retired {
        MonitorLineList lines;
        std::optional<MonitorEntryList> entries;
        MonitorDroppedBlocks blocks;
    };

    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;   // work or the end for the thread; a stop for Stop
    std::thread thread_;
    // Under the mutex:
    const MonitorEntryList* entries_ = nullptr;
    std::optional<MonitorRebuildStart> waiting_;   // started, not yet taken up by the thread
    std::vector<Retired> retired_;
    bool building_ = false;
    bool quit_ = false;
    MonitorRebuilt rebuilt_;
    // Read without the mutex:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
};
