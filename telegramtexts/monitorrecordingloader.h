// monitorrecordingloader.h — a recording file read into monitor entries on a thread of its own, with progress and cancel.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "telegramtexts/monitorentries.h"

// One load: Start reads the file's whole records on a thread of its own, un-scrambles each with
// the given function and appends it, marked not live, to an entry list of its own that keeps
// the newest `limit`. The thread shares nothing but its progress and the cancel flag until it
// has ended; then Take hands the entries over. Destroying a running loader cancels it and waits.
class MonitorRecordingLoader {
public:
    enum class Outcome { kRunning, kLoaded, kCancelled, kUnreadable, kNoRoom };

    MonitorRecordingLoader() = default;
    ~MonitorRecordingLoader();
    MonitorRecordingLoader(const MonitorRecordingLoader&) = delete;
    MonitorRecordingLoader& operator=(const MonitorRecordingLoader&) = delete;

    // `records` is the number of whole records the file holds (its size read beforehand).
    void Start(const std::string& path, std::size_t records, std::size_t limit,
               std::function<void(MonitorRecord&)> unscramble);
    // The records read so far, of the ones to read (the newest under the limit).
    std::size_t RecordsRead() const { return read_.load(); }
    std::size_t RecordsToRead() const { return toRead_; }
    // Asks the thread to stop after its current block.
    void Cancel() { cancel_.store(true); }
    // Whether the thread has ended (loaded, cancelled or failed).
    bool Finished() const { return finished_.load(); }
    // Once finished: how the load ended. Waits for the thread.
    Outcome Result();
    // Once loaded: the entries, taken out of the loader.
    MonitorEntryList TakeEntries() { return std::move(entries_); }

    // Tests hold the thread between two blocks with this; called on the loading thread.
    static void SetBlockHook(std::function<void()> hook);

private:
    void Run(std::string path, std::size_t skipped, std::function<void(MonitorRecord&)> unscramble);

    std::thread thread_;
    std::size_t toRead_ = 0;
    std::atomic<std::size_t> read_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    Outcome outcome_ = Outcome::kRunning;   // the thread's until it has ended
    MonitorEntryList entries_;              // likewise
};
