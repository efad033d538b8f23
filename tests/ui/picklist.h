// picklist.h — the shared pick list as view tests work it: what it offers, a pick as a click makes it, and a pick once it opens inside a call that waits for it.
#pragma once

#include <vector>

// The values the open pick list offers, in its order.
std::vector<int> OfferedPicks();
// Picks the line of the value in the open pick list, as a click would; false, with the list
// closed unpicked, when it offers no such line.
bool PickOffered(int value);

// Picks the value once the pick list has opened inside a call that waits for it, keeping what the
// list offered then. The wait ends with the object.
class PickOnceOpen {
public:
    explicit PickOnceOpen(int value);
    ~PickOnceOpen();
    PickOnceOpen(const PickOnceOpen&) = delete;
    PickOnceOpen& operator=(const PickOnceOpen&) = delete;

    // Empty until the list has opened.
    const std::vector<int>& Offered() const { return offered_; }

private:
    static void Poll(void* self);
    int value_;
    std::vector<int> offered_;
};
