// checkedmutex.cpp — the second-lock check of the checked builds.
#include "common/checkedmutex.h"

#ifdef KIV_LOCK_CHECK
#include <execinfo.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The symbolizer writes one line per frame inlined at the address, each ended by a zero byte.
void PrintPlace(void* address)
{
    char places[2048] = {};
    // The size passed is one short, so the last byte stays zero and the walk below finds the empty
    // string that ends it.
    __sanitizer_symbolize_pc(address, "%p %F %L", places, sizeof places - 1);
    for (const char* place = places; *place != '\0'; place += std::strlen(place) + 1)
        std::fprintf(stderr, "    %s\n", place);
}

// Runs in the thread that holds the mutex, so no other thread can be changing the recorded
// addresses.
[[noreturn]] void ReportSecondLock(const std::array<void*, 16>& lockedAt, int depth)
{
    std::fprintf(stderr, "mutex locked a second time by the thread that holds it\nfirst lock:\n");
    for (int i = 1; i < depth; ++i)   // frame 0 is the check itself
        PrintPlace(lockedAt[static_cast<std::size_t>(i)]);
    std::fprintf(stderr, "second lock:\n");
    __sanitizer_print_stack_trace();
    std::abort();
}

}  // namespace

void CheckedMutex::lock()
{
    // Relaxed order is enough: a thread finds its own id here only if it stored it itself and has
    // not unlocked since.
    if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
        ReportSecondLock(lockedAt_, lockedAtDepth_);
    mutex_.lock();
    TakeOwnership();
}

bool CheckedMutex::try_lock()
{
    // The owner is asked first because try_lock on a std::mutex the thread already holds is
    // undefined.
    if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id() || !mutex_.try_lock())
        return false;
    TakeOwnership();
    return true;
}

void CheckedMutex::unlock()
{
    // Cleared while still locked; afterwards it could wipe out the id of the next holder.
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    mutex_.unlock();
}

// Call only with mutex_ held, which guards the recorded addresses.
void CheckedMutex::TakeOwnership()
{
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    lockedAtDepth_ = backtrace(lockedAt_.data(), static_cast<int>(lockedAt_.size()));
}
#endif
