// mailbox.h — the bounded queue through which threads hand fixed-size items to each other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// Reports a ring that could not be allocated (error 11/4/24 with the header path and line).
void ReportMailboxRingFailure(const char* sourcePath, int line);

// A named ring of `capacity` items with one mutex and one condition variable, shared by
// waiting producers and consumers, and an unbounded overflow list behind the ring that only
// TryPush fills. Items leave in arrival order: ring first, then the overflow list.
// While the closed flag is set every store into the ring drops its item, and a blocking push
// drops its item at once instead of waiting for room. PushOrCount neither waits nor overflows:
// what finds the ring full is only counted.
template <typename T>
class Mailbox {
public:
    Mailbox(std::string_view name, int capacity) : name_(name.substr(0, kMaxNameLength)), capacity_(capacity)
    {
        const bool fits = capacity > 0 && static_cast<std::size_t>(capacity) <= kMaxRingBytes / sizeof(T);
        if (fits)
            items_.reset(new (std::nothrow) T[static_cast<std::size_t>(capacity)]);
        if (!items_) {
            capacity_ = 0;  // a mailbox without a ring stores nothing in it
            ReportMailboxRingFailure(__FILE__, __LINE__);
        }
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Blocking push: waits while the ring is full and the mailbox is open. A mailbox without a
    // ring drops the item.
    void Push(T item)
    {
        std::unique_lock lock(mutex_);
        if (!items_)
            return;
        condition_.wait(lock, [this] { return count_ < capacity_ || closed_; });
        Put(std::move(item));
    }

    // Blocking push before the oldest item, so it leaves next; waits while the ring is full.
    void PushFront(T item)
    {
        std::unique_lock lock(mutex_);
        if (!items_)
            return;
        condition_.wait(lock, [this] { return count_ < capacity_ || closed_; });
        if (closed_)
            return;
        readIndex_ = (readIndex_ + capacity_ - 1) % capacity_;
        items_[static_cast<std::size_t>(readIndex_)] = std::move(item);
        ++count_;
        condition_.notify_all();
    }

    // Non-blocking push: into the ring when it has room, else to the tail of the overflow
    // list (which ignores the closed flag). Never waits.
    void TryPush(T item)
    {
        std::lock_guard lock(mutex_);
        if (count_ < capacity_)
            Put(std::move(item));
        else
            overflow_.push_back(std::move(item));
    }

    // Non-blocking push that never grows the mailbox: into the ring when it has room, else the
    // item is dropped and counted (see TakeDropped). A closed mailbox drops it uncounted. False
    // when the item was dropped. For producers that must never wait on a slow consumer.
    bool PushOrCount(T item)
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        if (!items_ || count_ >= capacity_) {
            ++dropped_;
            return false;
        }
        Put(std::move(item));
        return true;
    }

    // The items PushOrCount dropped for want of room since the last call; the count starts
    // again from zero.
    std::uint64_t TakeDropped()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(dropped_, 0);
    }

    // Blocking pop: waits while the ring is empty.
    T Pop()
    {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [this] { return count_ > 0; });
        return Remove();
    }

    // Pop that waits at most `timeout`: false, with `out` untouched, when the ring stayed empty.
    template <typename Rep, typename Period>
    bool PopFor(T& out, std::chrono::duration<Rep, Period> timeout)
    {
        std::unique_lock lock(mutex_);
        if (!condition_.wait_for(lock, timeout, [this] { return count_ > 0; }))
            return false;
        out = Remove();
        return true;
    }

    // Non-blocking pop: false, with `out` untouched, when the ring is empty.
    bool TryPop(T& out)
    {
        std::lock_guard lock(mutex_);
        if (count_ < 1)
            return false;
        out = Remove();
        return true;
    }

    // True when `predicate(queued, userData)` holds for an item of the ring or the overflow list.
    template <typename Predicate, typename U>
    bool ContainsIf(Predicate predicate, const U& userData) const
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count_; ++i)
            if (predicate(items_[Slot(i)], userData))
                return true;
        for (const T& item : overflow_)
            if (predicate(item, userData))
                return true;
        return false;
    }

    // Calls visit(item) under the mutex for the items of the ring in leaving order; the
    // overflow list is not visited.
    template <typename Visit>
    void VisitRing(Visit visit) const
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count_; ++i)
            visit(items_[Slot(i)]);
    }

    // Overwrites in place every queued item for which `predicate(queued, userData)` holds;
    // the order of the items stays as it is.
    template <typename Predicate, typename U>
    void ReplaceMatching(Predicate predicate, const U& userData, const T& newItem)
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count_; ++i)
            if (predicate(items_[Slot(i)], userData))
                items_[Slot(i)] = newItem;
        for (T& item : overflow_)
            if (predicate(item, userData))
                item = newItem;
    }

    // Empties the ring and opens the mailbox again. The overflow list stays; its items move
    // into the ring one per pop once the ring holds items again. Every waiter is woken, so a
    // producer blocked on the full ring goes on.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        readIndex_ = 0;
        writeIndex_ = 0;
        count_ = 0;
        closed_ = false;
        condition_.notify_all();
    }

    // Sets or clears the closed flag under the mutex. Closing wakes producers blocked on the full
    // ring: their items are dropped, so a thread that is to be joined never waits for a consumer
    // that is busy joining it.
    void SetClosed(bool closed)
    {
        std::lock_guard lock(mutex_);
        closed_ = closed;
        condition_.notify_all();
    }

    int Count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    std::size_t OverflowCount() const
    {
        std::lock_guard lock(mutex_);
        return overflow_.size();
    }
    int Capacity() const { return capacity_; }
    const std::string& Name() const { return name_; }

private:
    static constexpr std::size_t kMaxNameLength = 20;
    static constexpr std::size_t kMaxRingBytes = std::numeric_limits<std::ptrdiff_t>::max() / 2;

    std::size_t Slot(int offset) const { return static_cast<std::size_t>((readIndex_ + offset) % capacity_); }

    // The caller holds the mutex and has checked that the ring has room.
    void Put(T item)
    {
        if (closed_)
            return;
        items_[static_cast<std::size_t>(writeIndex_)] = std::move(item);
        ++count_;
        writeIndex_ = (writeIndex_ + 1) % capacity_;
        condition_.notify_all();
    }

    // The caller holds the mutex and has checked that the ring holds an item.
    T Remove()
    {
        T item = std::move(items_[static_cast<std::size_t>(readIndex_)]);
        --count_;
        readIndex_ = (readIndex_ + 1) % capacity_;
        if (!overflow_.empty()) {
            Put(std::move(overflow_.front()));
            overflow_.pop_front();
        }
        condition_.notify_all();  // a producer blocked on the full ring may go on
        return item;
    }

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::unique_ptr<T[]> items_;
    bool closed_ = false;
    std::string name_;
    int capacity_ = 0;
    int count_ = 0;
    int readIndex_ = 0;
    int writeIndex_ = 0;
    std::uint64_t dropped_ = 0;
    std::deque<T> overflow_;
};
