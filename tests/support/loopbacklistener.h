// loopbacklistener.h — a TCP listener on 127.0.0.1 that never reads or writes: the kernel takes connections into its queue.
#pragma once

#include <cstdint>

// Bound to an ephemeral loopback port and listening. A connection is accepted by the kernel
// while the queue has room; nothing ever answers on it.
struct LoopbackListener {
    explicit LoopbackListener(int backlog = 4);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    // Takes the next waiting connection; its descriptor, -1 when none.
    int Accept() const;

    int fd = -1;
    std::uint16_t port = 0;
};
