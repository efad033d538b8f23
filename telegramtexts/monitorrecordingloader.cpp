// monitorrecordingloader.cpp — reading a recording file block by block on its own thread.
#include "telegramtexts/monitorrecordingloader.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "common/logging.h"
#include "telegramtexts/monitorrecordfile.h"

namespace {

// Records per block: a block is read, un-scrambled and appended between two looks at the
// cancel flag, so cancel answers within a few milliseconds.
constexpr std::size_t kRecordsPerBlock = 16384;

// One hook serves all loaders, and a loading thread can read it while another thread sets it,
// hence the mutex.
std::mutex blockHookMutex;
std::function<void()> blockHook;

void RunBlockHook()
{
    // The hook is copied under the lock but called after it is released. A hook that blocks
    // therefore leaves SetBlockHook free, and a hook that calls SetBlockHook itself does not
    // deadlock.
    std::function<void()> hook;
    {
        std::lock_guard lock(blockHookMutex);
        hook = blockHook;
    }
    if (hook)
        hook();
}

}  // namespace

void MonitorRecordingLoader::SetBlockHook(std::function<void()> hook)
{
    std::lock_guard lock(blockHookMutex);
    blockHook = std::move(hook);
}

MonitorRecordingLoader::~MonitorRecordingLoader()
{
    // Cancelling before the join limits the wait to the current block. The join must come before
    // the members go, since the thread uses them and destroying a joinable std::thread ends the
    // program.
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

void MonitorRecordingLoader::Start(const std::string& path, std::size_t records, std::size_t limit,
                                   std::function<void(MonitorRecord&)> unscramble)
{
    // Only the newest records fit under the limit: the older ones are skipped unread.
    toRead_ = std::min(records, std::max<std::size_t>(limit, 1));
    entries_ = MonitorEntryList(toRead_, limit);
    // Started last, because the thread uses toRead_ and entries_. With 1000 records and a limit of
    // 300 it skips 700 and reads 300.
    thread_ = std::thread(&MonitorRecordingLoader::Run, this, path, records - toRead_, std::move(unscramble));
}

MonitorRecordingLoader::Outcome MonitorRecordingLoader::Result()
{
    // Joining makes the plain outcome_ readable here; later calls skip the join and return the
    // same value.
    if (thread_.joinable())
        thread_.join();
    return outcome_;
}

void MonitorRecordingLoader::Run(std::string path, std::size_t skipped, std::function<void(MonitorRecord&)> unscramble)
{
    const auto finish = [this](Outcome outcome) {
        // The outcome is written before the flag, so whoever sees finished_ set can rely on it.
        outcome_ = outcome;
        finished_.store(true);
    };
    if (!entries_.Reserve(toRead_)) {
        FILE_LOG->warn("RecordingTooLarge {} records of {}", toRead_, path);
        return finish(Outcome::kNoRoom);
    }
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(skipped * kMonitorRecordBytes));
    std::string block;
    for (std::size_t done = 0; done < toRead_;) {
        if (cancel_.load())
            return finish(Outcome::kCancelled);
        // The last block may be smaller: 40000 records are read as 16384, 16384 and 7232.
        const std::size_t count = std::min(kRecordsPerBlock, toRead_ - done);
        block.resize(count * kMonitorRecordBytes);
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        // A file that did not open also ends here, as nothing was read.
        if (file.gcount() != static_cast<std::streamsize>(block.size())) {
            FILE_LOG->warn("RecordingReadShort {} at record {}", path, skipped + done);
            return finish(Outcome::kUnreadable);
        }
        for (MonitorRecord& record : ReadMonitorRecords(block)) {
            unscramble(record);
            entries_.Append(record, MonitorEntryFlag::kNotLive);
        }
        done += count;
        read_.store(done);
        RunBlockHook();
    }
    finish(Outcome::kLoaded);
}
