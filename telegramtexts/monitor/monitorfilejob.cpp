// monitorfilejob.cpp — the thread, progress and cancel a recording's load and save share.
#include "telegramtexts/monitor/monitorfilejob.h"

#include <mutex>
#include <utility>

namespace {

// Runs a job on one thread and reports its progress through atomics. Launch joins the former
// thread and resets the flags before it starts the new one. After a block the thread stores its
// progress, then calls the hook if one is set.
std::mutex blockHookMutex;
std::function<void()> blockHook;

void RunBlockHook()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(blockHookMutex);
        hook = blockHook;
    }
    // Called outside the lock, so a waiting hook does not block SetBlockHook.
    if (hook)
        hook();
}

}  // namespace

void MonitorFileJob::SetBlockHook(std::function<void()> hook)
{
    std::lock_guard lock(blockHookMutex);
    blockHook = std::move(hook);
}

void MonitorFileJob::Launch(std::size_t toDo, std::function<void()> run)
{
    // Assigning to a thread that is still joinable would end the program.
    Join();
    toDo_ = toDo;
    done_.store(0);
    cancel_.store(false);
    finished_.store(false);
    thread_ = std::thread(std::move(run));
}

void MonitorFileJob::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void MonitorFileJob::Stop()
{
    Cancel();
    Join();
}

void MonitorFileJob::BlockDone(std::size_t done)
{
    done_.store(done);
    RunBlockHook();
}
