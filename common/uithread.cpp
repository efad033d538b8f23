// uithread.cpp — the marked user-interface thread, read from every posting thread.
#include "common/uithread.h"

#include <atomic>
#include <thread>

namespace {
// Keeps the marked thread's id for all threads and a separate non-blocking flag for each thread. A
// default id means that none is marked, and both queries then answer true.
std::atomic<std::thread::id> uiThread{};
thread_local bool postsNonBlocking = false;
}  // namespace

void MarkUserInterfaceThread()
{
    uiThread.store(std::this_thread::get_id());
}

void UnmarkUserInterfaceThread()
{
    uiThread.store(std::thread::id{});
}

bool IsUserInterfaceThread()
{
    const std::thread::id marked = uiThread.load();
    return marked == std::thread::id{} || marked == std::this_thread::get_id();
}

void MarkPostsNonBlocking(bool on)
{
    postsNonBlocking = on;
}

bool PostMustNotBlock()
{
    // This flag belongs to the calling thread alone, so setting it leaves other threads' posts
    // unchanged.
    if (postsNonBlocking)
        return true;
    const std::thread::id marked = uiThread.load();
    return marked == std::thread::id{} || marked == std::this_thread::get_id();
}
