// jobprogress.h — how far a long job on a worker has come, and the user's wish that it stop.
#pragma once

#include <algorithm>
#include <atomic>

// Written by the job, read by the screen's tick; `cancelled` the other way round.
struct JobProgress {
    std::atomic<long> done{0};
    std::atomic<long> total{0};
    std::atomic<bool> cancelled{false};

    // 0..100; 0 while the total is not known.
    int Percent() const
    {
        const long all = total.load();
        return all <= 0 ? 0 : static_cast<int>(std::min(done.load(), all) * 100 / all);
    }
};
