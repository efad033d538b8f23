// monitorrecordingloader.h — a recording file read into monitor entries on a thread of its own, with progress and cancel.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "telegramtexts/monitor/monitorentries.h"
#include "telegramtexts/monitor/monitorfilejob.h"

// One load: Start reads the file's whole records on a thread of its own, un-scrambles each with
// the given function and appends it, marked not live, to an entry list of its own that keeps
// the newest `limit`. Its items are the records to read (the newest under the limit). Once it
// has ended, TakeEntries hands the entries over. Destroying a running loader cancels it and waits.
class MonitorRecordingLoader : public MonitorFileJob {
public:
    // kNotARecording: a record's time stamp is impossible, so the bytes are no recording.
    enum class Outcome { kRunning, kLoaded, kCancelled, kUnreadable, kNoRoom, kNotARecording };

    MonitorRecordingLoader() = default;
    ~MonitorRecordingLoader() { Stop(); }

    // `records` is the number of whole records the file holds (its size read beforehand).
    void Start(const std::string& path, std::size_t records, std::size_t limit,
               std::function<void(MonitorRecord&)> unscramble);
    // Once finished: how the load ended. Waits for the thread.
    Outcome Result();
    // Once loaded: the entries, taken out of the loader.
    MonitorEntryList TakeEntries() { return std::move(entries_); }

private:
    void Run(std::string path, std::size_t skipped, std::function<void(MonitorRecord&)> unscramble);

    Outcome outcome_ = Outcome::kRunning;   // the thread's until it has ended
    MonitorEntryList entries_;              // likewise
};
