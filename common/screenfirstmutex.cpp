// screenfirstmutex.cpp — the user-interface thread's lock announces itself; the other threads' locks let it go first.
#include "common/screenfirstmutex.h"

#include "common/uithread.h"

void ScreenFirstMutex::lock()
{
    if (!IsUserInterfaceThread()) {
        for (int waiting = screenWaiting_.load(); waiting > 0; waiting = screenWaiting_.load())
            screenWaiting_.wait(waiting);
        mutex_.lock();
        return;
    }
    screenWaiting_.fetch_add(1);
    mutex_.lock();
    if (screenWaiting_.fetch_sub(1) == 1)
        screenWaiting_.notify_all();
}
