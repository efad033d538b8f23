// monitorrecordingwriter.h — a recording or an export of the monitor's lines made and written on a thread of its own, with progress and cancel.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "telegramtexts/monitor/monitorfilejob.h"

// One save: Start makes the file's bytes on a thread of its own, `head` first, then a piece for
// each of `count` items (records or lines) from `appendItem`, written block by block to a file
// made durably: a save that is cancelled or fails leaves the file that was there before. What `appendItem` reads
// must stay as it is until the writer has ended. Destroying a running writer cancels it and waits.
class MonitorRecordingWriter : public MonitorFileJob {
public:
    enum class Outcome { kRunning, kWritten, kCancelled, kUnwritable };
    using AppendItem = std::function<void(std::size_t item, std::string& out)>;

    MonitorRecordingWriter() = default;
    ~MonitorRecordingWriter() { Stop(); }

    void Start(std::string path, std::string head, std::size_t count, AppendItem appendItem);
    // Once finished: how the save ended. Waits for the thread.
    Outcome Result();
    // Once unwritable: the system's error number.
    int Error() const { return error_; }

private:
    void Run(const std::string& path, const std::string& head, const AppendItem& appendItem);

    Outcome outcome_ = Outcome::kRunning;   // the thread's until it has ended
    int error_ = 0;                          // likewise
};
