// filejobgate.cpp — the block hook that holds a recording's load or save for a test.
#include "tests/support/filejobgate.h"

#include "telegramtexts/monitor/monitorfilejob.h"

// Parks the job's thread inside the block hook: the hook marks the block as done, wakes the test,
// and then waits on the same condition variable for Open.
FileJobGate::FileJobGate()
{
    MonitorFileJob::SetBlockHook([this] {
        std::unique_lock lock(mutex_);
        blockDone_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, so the test can get in; once open_ is set, later blocks pass
        // without a pause.
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    });
}

FileJobGate::~FileJobGate()
{
    Open();
    MonitorFileJob::SetBlockHook(nullptr);
}

bool FileJobGate::WaitForFirstBlock(std::chrono::seconds within)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [this] { return blockDone_; });
}

void FileJobGate::Open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}
