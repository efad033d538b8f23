// monitorrebuild.h — every line of the bus monitor built anew from its entries on a thread of its own, while the old lines stay shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "telegramtexts/monitorentries.h"
#include "telegramtexts/monitorlinebuilder.h"

// What a rebuild starts from, copied when it starts.
struct MonitorRebuildStart {
    MonitorLineRules rules;
    bool paused = false;
    std::int64_t anchorKey = 0;   // the time of the line at the view's top; 0: none
};

// What a rebuild made.
struct MonitorRebuilt {
    MonitorLineSet set;
    int scrollLine = 1;       // the last line at or before the anchor's time
    bool triggered = false;   // a trigger line paused the monitor; it is selected
};

// Builds the lines of every entry the list holds when it starts. The thread reads the entries and
// shares nothing else until it has ended, so the list must not change until then: the owner
// holds new records back and stops the rebuild before it changes the list.
class MonitorRebuild {
public:
    MonitorRebuild() = default;
    ~MonitorRebuild() { Stop(); }
    MonitorRebuild(const MonitorRebuild&) = delete;
    MonitorRebuild& operator=(const MonitorRebuild&) = delete;

    // The same rebuild on the calling thread.
    static MonitorRebuilt Build(const MonitorEntryList& entries, const MonitorRebuildStart& start,
                                const std::atomic<bool>* cancel = nullptr);

    void Start(const MonitorEntryList& entries, MonitorRebuildStart start);
    // Whether the thread has built every line (or was stopped).
    bool Finished() const { return finished_.load(); }
    // Once finished: the lines, taken out of the rebuild.
    MonitorRebuilt Take();
    // Asks the thread to stop, waits for it and drops what it built.
    void Stop();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    MonitorRebuilt rebuilt_;   // the thread's until it has ended
};
