// updateintervalthread.h — the one worker that gives the status and diagnosis windows their slow work once a second, and the registry the user-interface tick walks for their fast work.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/checkedmutex.h"

// Bus work a window's slow work gathered; it runs after the window and registry mutexes are
// released, so a full request queue never stalls the tick or a close.
using GatheredRequests = std::vector<std::function<void()>>;

// What the update thread and the tick know of a periodically updated window. The screen side
// derives from it; this floor sees no widget.
class UpdateIntervalBase {
public:
    static constexpr int kNoKind = 255;

    UpdateIntervalBase(int kind, int segment, int module) : kind_(kind), segment_(segment), module_(module) {}
    virtual ~UpdateIntervalBase();
    UpdateIntervalBase(const UpdateIntervalBase&) = delete;
    UpdateIntervalBase& operator=(const UpdateIntervalBase&) = delete;

    int Kind() const { return kind_; }
    int Segment() const { return segment_; }
    int Module() const { return module_; }
    // Guards the window's own data against the update thread and the user-interface thread.
    std::mutex& WindowMutex() { return mutex_; }

    // The slow work, under the window mutex: reads the model and gathers bus requests; never
    // touches a widget. Flag 0 from the update thread, 1 from a window's own button.
    virtual void Update(int flag, GatheredRequests& requests) = 0;
    // The fast work, on the user-interface thread under the window mutex: shows the model.
    virtual void RefreshView() = 0;
    // Hides the window, which leaves the registry; user-interface thread, no mutex held.
    virtual void HideWindow() = 0;

    // A refresh that wants its window hidden records it; the tick hides it after releasing the mutex.
    void AskToHide() { hideAsked_ = true; }
    bool TakeHideRequest() { return std::exchange(hideAsked_, false); }

private:
    int kind_;
    int segment_;
    int module_;
    std::mutex mutex_;
    bool hideAsked_ = false;
};

// Runs the gathered requests in order.
void SendGatheredRequests(GatheredRequests& requests);

// The registry and the worker's loop. The registry changes only on the user-interface thread;
// the worker reads it under the registry mutex.
class UpdateIntervalThread {
public:
    static constexpr int kPaused = -1;
    struct Entry {
        UpdateIntervalBase* window = nullptr;
        int interval = 0;
    };
    // Waits up to the period, or less once `stop` is set (Stop notifies `wake` under `lock`'s
    // mutex); tests pass one that returns at once.
    using Wait = std::function<void(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                    const std::atomic<bool>& stop)>;

    UpdateIntervalThread();
    UpdateIntervalThread(const UpdateIntervalThread&) = delete;
    UpdateIntervalThread& operator=(const UpdateIntervalThread&) = delete;

    // Appends the window (callers look for it with FindWindow first) and clears the stop flag.
    void Register(UpdateIntervalBase* window, int intervalSeconds);
    // The window's first entry; false when it is not registered.
    bool SetInterval(UpdateIntervalBase* window, int intervalSeconds);
    bool Unregister(UpdateIntervalBase* window);
    // User-interface thread only, without the registry mutex.
    UpdateIntervalBase* FindWindow(int segment, int module, int kind) const;
    // A copy of the registry, taken without the mutex (user-interface thread only).
    std::vector<Entry> Entries() const { return registry_; }
    // Hides every registered window, then sets the stop flag and wakes the worker.
    void Stop();
    bool StopRequested() const { return stop_.load(); }

    // One sweep: the slow work of every window due at the current tick, then the tick advances
    // (16 bits, wrapping to 0). The gathered requests run after the mutexes are released.
    void Sweep();
    std::uint16_t Tick() const { return tick_.load(); }
    // The worker's body: sweeps and waits until the stop flag is set.
    void Run(const Wait& wait);

private:
    mutable CheckedMutex registryMutex_;
    std::mutex waitMutex_;
    std::condition_variable wake_;
    std::vector<Entry> registry_;
    std::atomic<bool> stop_{true};
    std::atomic<std::uint16_t> tick_{0};
};

// The tick's fast work: every registered window's RefreshView under its mutex, walking a copy
// of the registry; windows that asked to be hidden are hidden after their mutex is released.
void RefreshIntervalWindows(UpdateIntervalThread& thread);

// ---- The program's one update thread.
// The registry, made on first use and never deleted.
UpdateIntervalThread& ProgramUpdateThread();
bool ProgramUpdateThreadExists();
// Starts the worker unless it runs; it waits one second between sweeps.
void StartProgramUpdateThread();
bool ProgramUpdateThreadRunning();
// Hides every registered window, stops the worker and joins it; nothing when it never ran.
void StopProgramUpdateThread();
// Replaces the wait between sweeps (tests); an empty one restores the one-second wait.
void SetUpdateThreadWait(UpdateIntervalThread::Wait wait);
