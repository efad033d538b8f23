// screenfirstmutex.h — the model's mutex, which the user-interface thread takes first. A thread
// that takes the mutex once per module (a long job, the receive thread) waits at its next lock
// while the user-interface thread waits for the mutex: a plain mutex hands it back to the thread
// that has just let it go, again and again, and the tick would wait for most of a job.
#pragma once

#include <atomic>

#include "common/checkedmutex.h"

class ScreenFirstMutex {
public:
    void lock();
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    CheckedMutex mutex_;
    // Locks of the user-interface thread waiting for the mutex (0 or 1).
    std::atomic<int> screenWaiting_{0};
};
