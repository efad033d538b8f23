// monitorfilejob.h — a recording file read or written on a thread of its own: how far it came, cancel and its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

// What a recording's load and its save share: the thread, its progress in items (records or
// lines) done of the ones to do, the cancel flag it looks at between two blocks, and whether it
// has ended. The thread shares nothing else with its starter until it has ended.
class MonitorFileJob {
public:
    MonitorFileJob(const MonitorFileJob&) = delete;
    MonitorFileJob& operator=(const MonitorFileJob&) = delete;

    std::size_t ItemsDone() const { return done_.load(); }
    std::size_t ItemsToDo() const { return toDo_; }
    // Asks the thread to stop after its current block.
    void Cancel() { cancel_.store(true); }
    // Whether the thread has ended (done, cancelled or failed).
    bool Finished() const { return finished_.load(); }

    // Tests hold the thread between two blocks with this; called on the job's thread.
    static void SetBlockHook(std::function<void()> hook);

protected:
    MonitorFileJob() = default;
    // A derived job stops its thread in its own destructor (Stop), before its members go.
    ~MonitorFileJob() = default;

    // Runs `run` on the thread, with the count of items to do; a job ended before is joined.
    void Launch(std::size_t toDo, std::function<void()> run);
    // Waits for the thread.
    void Join();
    // Cancels and waits.
    void Stop();
    bool CancelAsked() const { return cancel_.load(); }
    // On the thread: one more block done.
    void BlockDone(std::size_t done);
    // On the thread, last: the outcome is written.
    void MarkFinished() { finished_.store(true); }

private:
    std::thread thread_;
    std::size_t toDo_ = 0;
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
};
