// monitorrecording.cpp — appends monitor records to the live recording file, scrambled as recording files are.
#include "ui/busmonitor/monitorrecording.h"

#include <cerrno>
#include <cstdio>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "protocol/monitorrecord.h"
#include "ui/awakeevents.h"

namespace {

// The file error the messages tab words with the path.
constexpr int kRecordingFileCategory = 1003;
constexpr int kRecordingOpenErrorCode = 1136;

MonitorRecordingState liveRecording;

}  // namespace

MonitorRecordingState& LiveMonitorRecording() { return liveRecording; }

void AppendToRecording(const MonitorRecord& record)
{
    std::FILE* file = std::fopen(liveRecording.path.c_str(), "ab");
    if (file == nullptr) {
        // Stopping keeps one unwritable file from raising a message for every telegram.
        const int error = errno;
        liveRecording.live = false;
        FILE_LOG->error("Recording file {} does not open: recording stopped", liveRecording.path);
        PostErrorMessageWithText(kError, kRecordingFileCategory, kRecordingOpenErrorCode, liveRecording.path, error);
        return;
    }
    MonitorRecord scrambled = record;
    ScrambleForRecording(scrambled);
    std::fwrite(&scrambled, kMonitorRecordBytes, 1, file);
    std::fclose(file);
}
