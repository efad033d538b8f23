// checkedmutex.h — the mutex of the model, the request queue and the update thread's registry. In the
// checked builds (the sanitizer builds the tests run in) a second lock by the thread that already holds
// it aborts and names both places, where a plain mutex would hang the program for good.
#pragma once

#include <condition_variable>
#include <mutex>

#ifdef KIV_LOCK_CHECK
#include <array>
#include <atomic>
#include <thread>

class CheckedMutex {
public:
    void lock();
    // False as well when the calling thread holds the mutex already (the crash backup asks so).
    bool try_lock();
    void unlock();

private:
    void TakeOwnership();

    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    // Where the holder took the mutex: return addresses, written and read by the holder only.
    std::array<void*, 16> lockedAt_{};
    int lockedAtDepth_ = 0;
};
// A plain condition variable waits on std::mutex only.
using CheckedCondition = std::condition_variable_any;
#else
using CheckedMutex = std::mutex;
using CheckedCondition = std::condition_variable;
#endif
