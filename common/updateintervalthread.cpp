// updateintervalthread.cpp — the update thread's registry, its sweeps and the tick's walk over the registered windows.
#include "common/updateintervalthread.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "common/logging.h"

namespace {

// Runs the slow work of registered windows on one worker and their fast work on the user-interface
// thread. Run alternates Sweep with a wait; Sweep calls Update on the windows that are due and
// sends their gathered requests afterwards, while RefreshIntervalWindows walks a copy of the same
// registry. The stop flag starts set and Register clears it, so a window must be registered before
// the worker starts, or Run ends at once.
constexpr auto kUpdatePeriod = std::chrono::milliseconds(1000);

void WaitOnePeriod(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, const std::atomic<bool>& stop)
{
    // The flag is tested before sleeping too, so a stop set during a sweep ends the wait without
    // delay.
    wake.wait_for(lock, kUpdatePeriod, [&] { return stop.load(); });
}

struct ProgramUpdateWorker {
    UpdateIntervalThread registry;
    std::thread worker;
    UpdateIntervalThread::Wait wait = WaitOnePeriod;
};

ProgramUpdateWorker*& ProgramWorkerPointer()
{
    // Never deleted: windows may unregister from their destructors up to the program's end.
    static ProgramUpdateWorker* worker = nullptr;
    return worker;
}

ProgramUpdateWorker& ProgramWorker()
{
    ProgramUpdateWorker*& worker = ProgramWorkerPointer();
    if (worker == nullptr)
        worker = new ProgramUpdateWorker;
    return *worker;
}

}  // namespace

UpdateIntervalBase::~UpdateIntervalBase()
{
    // Asking first keeps a window's destructor from creating the worker just to unregister from
    // it.
    if (ProgramUpdateThreadExists())
        ProgramUpdateThread().Unregister(this);
}

void SendGatheredRequests(GatheredRequests& requests)
{
    for (auto& send : requests)
        send();
    requests.clear();
}

UpdateIntervalThread::UpdateIntervalThread() = default;

void UpdateIntervalThread::Register(UpdateIntervalBase* window, int intervalSeconds)
{
    std::lock_guard lock(registryMutex_);
    registry_.push_back({window, intervalSeconds});
    stop_ = false;
}

bool UpdateIntervalThread::SetInterval(UpdateIntervalBase* window, int intervalSeconds)
{
    std::lock_guard lock(registryMutex_);
    const auto entry = std::ranges::find(registry_, window, &Entry::window);
    if (entry == registry_.end())
        return false;
    entry->interval = intervalSeconds;
    return true;
}

bool UpdateIntervalThread::Unregister(UpdateIntervalBase* window)
{
    std::lock_guard lock(registryMutex_);
    const auto entry = std::ranges::find(registry_, window, &Entry::window);
    if (entry == registry_.end())
        return false;
    registry_.erase(entry);
    return true;
}

UpdateIntervalBase* UpdateIntervalThread::FindWindow(int segment, int module, int kind) const
{
    for (const Entry& entry : registry_) {
        const UpdateIntervalBase& w = *entry.window;
        if (w.Segment() == segment && w.Module() == module && w.Kind() == kind)
            return entry.window;
    }
    return nullptr;
}

void UpdateIntervalThread::Stop()
{
    // Walks a copy with no mutex held, because hiding a window takes it out of the registry, which
    // locks the registry mutex and changes the vector.
    for (const Entry& entry : Entries())
        entry.window->HideWindow();
    {
        // Set under the wait mutex so the stop can't fall between the worker's test of the flag
        // and its sleep; the notification would then be lost and the worker would sleep out its
        // period.
        std::lock_guard lock(waitMutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void UpdateIntervalThread::Sweep()
{
    GatheredRequests requests;
    {
        std::lock_guard lock(registryMutex_);
        const int tick = tick_.load();
        for (const Entry& entry : registry_) {
            // Intervals of 0 or less are skipped before the division. An interval of 5 is due at
            // ticks 0, 5 and 10.
            if (entry.interval == kPaused || entry.interval <= 0 || tick % entry.interval != 0)
                continue;
            // The registry mutex stays held, so Unregister waits until Update has finished. The
            // order is registry, then window: code holding a window mutex must not register,
            // unregister or set an interval.
            std::lock_guard windowLock(entry.window->WindowMutex());
            entry.window->Update(0, requests);
        }
        tick_ = static_cast<std::uint16_t>(tick + 1);
    }
    SendGatheredRequests(requests);
}

void UpdateIntervalThread::Run(const Wait& wait)
{
    FILE_LOG->info("UpdateIntervalThreadStarted");
    // Tick 0 divides by every interval, so the first sweep serves each window that isn't paused.
    tick_ = 0;
    while (!stop_) {
        Sweep();
        std::unique_lock lock(waitMutex_);
        wait(lock, wake_, stop_);
    }
    FILE_LOG->info("UpdateIntervalThreadEnded");
}

void RefreshIntervalWindows(UpdateIntervalThread& thread)
{
    std::vector<UpdateIntervalBase*> toHide;
    for (const UpdateIntervalThread::Entry& entry : thread.Entries()) {
        UpdateIntervalBase& window = *entry.window;
        bool hide = false;
        {
            std::lock_guard lock(window.WindowMutex());
            window.RefreshView();
            hide = window.TakeHideRequest();
        }
        if (hide)
            toHide.push_back(&window);
    }
    for (UpdateIntervalBase* window : toHide)
        window->HideWindow();
}

UpdateIntervalThread& ProgramUpdateThread()
{
    return ProgramWorker().registry;
}

bool ProgramUpdateThreadExists()
{
    return ProgramWorkerPointer() != nullptr;
}

void StartProgramUpdateThread()
{
    ProgramUpdateWorker& w = ProgramWorker();
    // Joining clears joinable, so the worker can be started again after StopProgramUpdateThread.
    if (w.worker.joinable())
        return;
    // The wait is copied into the thread; replacing it later takes effect at the next start.
    w.worker = std::thread([&w, wait = w.wait] { w.registry.Run(wait); });
}

bool ProgramUpdateThreadRunning()
{
    return ProgramUpdateThreadExists() && ProgramWorker().worker.joinable();
}

void StopProgramUpdateThread()
{
    if (!ProgramUpdateThreadRunning())
        return;
    ProgramUpdateWorker& w = ProgramWorker();
    w.registry.Stop();
    // Returns only after a sweep in progress has finished, including the sending of its requests.
    w.worker.join();
}

void SetUpdateThreadWait(UpdateIntervalThread::Wait wait)
{
    ProgramWorker().wait = wait ? std::move(wait) : UpdateIntervalThread::Wait(WaitOnePeriod);
}
