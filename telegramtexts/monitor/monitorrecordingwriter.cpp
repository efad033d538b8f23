// monitorrecordingwriter.cpp — a recording's bytes made on their own thread and written block by block to a durable file.
#include "telegramtexts/monitor/monitorrecordingwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/logging.h"
#include "platform/durablefile.h"

namespace {

// Items per block: a block is made between two looks at the cancel flag, so cancel answers
// within a few milliseconds.
constexpr std::size_t kItemsPerBlock = 16384;

}  // namespace

void MonitorRecordingWriter::Start(std::string path, std::string head, std::size_t count, AppendItem appendItem)
{
    Join();
    outcome_ = Outcome::kRunning;
    error_ = 0;
    Launch(count, [this, path = std::move(path), head = std::move(head), appendItem = std::move(appendItem)] {
        Run(path, head, appendItem);
    });
}

MonitorRecordingWriter::Outcome MonitorRecordingWriter::Result()
{
    Join();
    return outcome_;
}

void MonitorRecordingWriter::Run(const std::string& path, const std::string& head, const AppendItem& appendItem)
{
    const auto finish = [this](Outcome outcome) {
        outcome_ = outcome;
        MarkFinished();
    };
    // Written block by block: the file's bytes are never all held at once.
    DurableFile file(path);
    const auto write = [&file](const std::string& bytes) {
        return file.File() != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) == bytes.size();
    };
    bool written = write(head);
    const std::size_t count = ItemsToDo();
    std::string block;
    for (std::size_t done = 0; written && done < count;) {
        if (CancelAsked())
            return finish(Outcome::kCancelled);
        const std::size_t blockEnd = std::min(count, done + kItemsPerBlock);
        block.clear();
        for (; done < blockEnd; ++done)
            appendItem(done, block);
        written = write(block);
        BlockDone(done);
    }
    if (CancelAsked())
        return finish(Outcome::kCancelled);
    if (!file.Commit(written)) {
        error_ = file.Error() != 0 ? file.Error() : EIO;
        FILE_LOG->warn("RecordingNotWritten {}: {}", path, std::strerror(error_));
        return finish(Outcome::kUnwritable);
    }
    finish(Outcome::kWritten);
}
