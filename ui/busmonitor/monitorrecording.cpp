// monitorrecording.cpp — appends monitor records to the live recording file, scrambled as recording files are.
#include "ui/busmonitor/monitorrecording.h"

#include <cerrno>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "platform/recordappendfile.h"
#include "protocol/monitorrecord.h"
#include "telegramtexts/monitor/monitorrecordfile.h"

namespace {

// The file error the messages tab words with the path.
constexpr int kRecordingFileCategory = 1003;
constexpr int kRecordingOpenErrorCode = 1136;

MonitorRecordingState liveRecording;
RecordAppendFile liveFile;

// Ends the recording with one message: a file that fails once would fail for every telegram.
void StopAfterFailure(const char* step, int error)
{
    liveRecording.live = false;
    liveFile.Close();
    FILE_LOG->error("Recording file {} {} failed: recording stopped", liveRecording.path, step);
    PostErrorMessageWithText(kError, kRecordingFileCategory, kRecordingOpenErrorCode, liveRecording.path, error);
}

}  // namespace

MonitorRecordingState& LiveMonitorRecording() { return liveRecording; }

void EndLiveRecording()
{
    liveRecording.live = false;
    liveFile.Close();
}

void AppendToRecording(const MonitorRecord& record)
{
    if (!liveFile.IsOpenFor(liveRecording.path) && !liveFile.Open(liveRecording.path)) {
        StopAfterFailure("open", errno);
        return;
    }
    MonitorRecord scrambled = record;
    ScrambleMonitorRecord(scrambled);
    if (!liveFile.Append(&scrambled, kMonitorRecordBytes))
        StopAfterFailure("write", errno);
}
