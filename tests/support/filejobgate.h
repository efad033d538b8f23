// filejobgate.h — holds a recording's load or save after each block until the test opens it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Installed for its lifetime as the file jobs' block hook: the job's thread waits after each
// block until Open (at most 20 s, so a failed test cannot hang).
class FileJobGate {
public:
    FileJobGate();
    ~FileJobGate();
    FileJobGate(const FileJobGate&) = delete;
    FileJobGate& operator=(const FileJobGate&) = delete;

    // Whether the job finished its first block within the time.
    bool WaitForFirstBlock(std::chrono::seconds within = std::chrono::seconds(10));
    void Open();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blockDone_ = false;
    bool open_ = false;
};
