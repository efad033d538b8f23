// monitorrecordingloader.cpp — reading a recording file block by block on its own thread.
#include "telegramtexts/monitor/monitorrecordingloader.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "common/logging.h"
#include "telegramtexts/monitor/monitorrecordfile.h"

namespace {

// Records per block: a block is read, un-scrambled and appended between two looks at the
// cancel flag, so cancel answers within a few milliseconds.
constexpr std::size_t kRecordsPerBlock = 16384;

}  // namespace

void MonitorRecordingLoader::Start(const std::string& path, std::size_t records, std::size_t limit,
                                   std::function<void(MonitorRecord&)> unscramble)
{
    // Only the newest records fit under the limit: the older ones are skipped unread.
    const std::size_t toRead = std::min(records, std::max<std::size_t>(limit, 1));
    Join();
    outcome_ = Outcome::kRunning;
    entries_ = MonitorEntryList(toRead, limit);
    Launch(toRead, [this, path, skipped = records - toRead, unscramble = std::move(unscramble)] {
        Run(path, skipped, unscramble);
    });
}

MonitorRecordingLoader::Outcome MonitorRecordingLoader::Result()
{
    Join();
    return outcome_;
}

void MonitorRecordingLoader::Run(std::string path, std::size_t skipped, std::function<void(MonitorRecord&)> unscramble)
{
    const auto finish = [this](Outcome outcome) {
        outcome_ = outcome;
        MarkFinished();
    };
    const std::size_t toRead = ItemsToDo();
    if (!entries_.Reserve(toRead)) {
        FILE_LOG->warn("RecordingTooLarge {} records of {}", toRead, path);
        return finish(Outcome::kNoRoom);
    }
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(skipped * kMonitorRecordBytes));
    std::string block;
    for (std::size_t done = 0; done < toRead;) {
        if (CancelAsked())
            return finish(Outcome::kCancelled);
        const std::size_t count = std::min(kRecordsPerBlock, toRead - done);
        block.resize(count * kMonitorRecordBytes);
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (file.gcount() != static_cast<std::streamsize>(block.size())) {
            FILE_LOG->warn("RecordingReadShort {} at record {}", path, skipped + done);
            return finish(Outcome::kUnreadable);
        }
        for (MonitorRecord& record : ReadMonitorRecords(block)) {
            unscramble(record);
            if (!HasPossibleTime(record)) {
                FILE_LOG->warn("RecordingTimeImpossible {} at record {}", path, skipped + done);
                return finish(Outcome::kNotARecording);
            }
            entries_.Append(record, MonitorEntryFlag::kNotLive);
        }
        done += count;
        BlockDone(done);
    }
    finish(Outcome::kLoaded);
}
